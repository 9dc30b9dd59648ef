// OK's check of the dialog's numeric fields against the valid-value table: a value the analysis
// cannot use (a bridge width of 0, an angle above the vertical) is refused here, with the
// table's message and the cursor on the field.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "editor/properties_form.h"
#include "editor/rules/geometry_rules.h"
#include "editor/rules/vehicle_rules.h"
#include "project/buildable_spans.h"
#include "project/editor_tables.h"
#include "project/number_parsing.h"
#include "project/project_format.h"
#include "project/value_limits.h"
#include "project/vehicle_file.h"

namespace tavo {
namespace {

struct FieldCheck {
    QuilpField* field;
    const ValueRange* range;
    TabSet* tabs;
    std::string page;  // caption of the page that shows the field
};

}  // namespace

bool Properties_form::validate_values()
{
    std::vector<FieldCheck> checks;
    const int n = span_count();
    auto geometry = [&](QuilpField* f, const ValueRange& r, const std::string& page) {
        checks.push_back({f, &r, Geometry_tab, page});
    };
    geometry(GlBridgeWidth, valid::bridge_width, "Global");
    geometry(GlSpandWidth, valid::spandrel_wall_width, "Global");
    for (int k = 0; k <= n + 1 && k < kSupportSlots; ++k) {
        const bool in_use = (k >= 1 && k <= n - 1) || (k == 0 && GlEndblock1->isChecked()) ||
                            (k == n + 1 && GlEndblock2->isChecked());
        if (!in_use) continue;
        const std::string page = k == 0       ? "Abut 1"
                                 : k == n + 1 ? "Abut 2"
                                              : "Pier " + std::to_string(k);
        geometry(Pier_height[k], valid::support_height, page);
        geometry(Pier_thick_top[k], valid::support_top_thickness, page);
        geometry(Pier_thick_base[k], valid::support_base_thickness, page);
    }
    for (int i = 1; i <= n && i < kSpanSlots; ++i) {
        const std::string page = "Span " + std::to_string(i);
        geometry(Spanspan[i], valid::span_length, page);
        geometry(SpanRise[i], valid::span_rise, page);
        const bool user_defined = SpanShape[i]->currentText() == kUserDefinedShape;
        if (!user_defined && !angabutcheck1[i]->isChecked()) {
            geometry(abutangtext1[i], valid::springing_angle, page);
            geometry(abutangtext2[i], valid::springing_angle, page);
        }
    }
    auto materials = [&](QuilpField* f, const ValueRange& r, const char* page) {
        checks.push_back({f, &r, Materials_tab, page});
    };
    materials(Mas_unitwt, valid::masonry_unit_weight, "Masonry");
    materials(Fric_rad, valid::radial_friction, "Masonry");
    materials(Fric_tan, valid::tangential_friction, "Masonry");
    if (Finite_crushing_strength->isChecked()) {
        materials(crushing_strength, valid::crushing_strength, "Masonry");
    }
    materials(fill_unitwt, valid::fill_unit_weight, "Backfill");
    materials(fill_barrel_fric, valid::fill_barrel_friction, "Backfill");
    materials(Fill_dispangle, valid::dispersal_angle, "Backfill");
    materials(soil_pressure, valid::uniform_pressure, "Backfill");
    materials(Soil_kp, valid::earth_pressure_coefficient, "Backfill");

    // A detail the file's readers would take for a section word would end their reading there;
    // one with characters the file's code page lacks would be written with "?" for them, and a
    // comma (the details share one line, a comma between each) with a blank. A detail that
    // begins with a double quote would be read as a quoted item, up to the next quote: the file
    // has no way to write it, so it is refused rather than written without its quote.
    for (int k = 0; k < static_cast<int>(Detail_text_box.size()); ++k) {
        QLineEdit* box = Detail_text_box[k];
        const std::string text = box->text().toStdString();
        std::string refusal;
        if (is_reserved_file_word(text)) {
            refusal = kDetailFileWordText;
        } else if (const std::vector<std::string> characters = unwritable_name_characters(text);
                   !characters.empty()) {
            refusal = "Project details cannot hold ";
            for (std::size_t c = 0; c < characters.size(); ++c) {
                refusal += (c > 0 ? ", \"" : "\"") + characters[c] + "\"";
            }
            refusal += " (the project file cannot store them as typed) - please change the text";
        } else if (trim_blanks(text).starts_with('"')) {
            refusal = kDetailLeadingQuoteText;
        }
        if (refusal.empty()) continue;
        if (context_.messages != nullptr) {
            context_.messages->show_message(refusal, MessageIcon::exclamation, MessageButtons::ok,
                                            "TAVO");
        }
        for (int t = 0; t < Comments_tab->Tabs(); ++t) {
            if (box->parentWidget() == Comments_tab->page(t)) Comments_tab->setTab(t);
        }
        box->setFocus();
        box->selectAll();
        return false;
    }
    auto refuse = [this](const std::string& text, TabSet* tabs, const std::string& page,
                         QuilpField* field) {
        if (context_.messages != nullptr) {
            context_.messages->show_message(text, MessageIcon::exclamation, MessageButtons::ok,
                                            "TAVO");
        }
        for (int t = 0; t < tabs->Tabs(); ++t) {
            if (tabs->TabCaption(t) == page) show_page(tabs, t);
        }
        field->txtValue()->setFocus();
        field->txtValue()->selectAll();
        return false;
    };
    for (const FieldCheck& c : checks) {
        if (c.range->contains(c.field->value())) continue;
        // The page named: every pier and span has a "Height" or "Span" of its own.
        return refuse(c.page + ": " + range_message(*c.range), c.tabs, c.page, c.field);
    }
    // A segmental span the model builder cannot build, its numbers each in range: the same
    // rule as the analysis reader's.
    for (int i = 1; i <= n && i < kSpanSlots; ++i) {
        if (SpanShape[i]->currentText() == kUserDefinedShape) continue;
        const bool automatic = angabutcheck1[i]->isChecked();
        SegmentalSpanValues values{Spanspan[i]->value(), SpanRise[i]->value(),
                                   automatic ? kAutomaticAngle : abutangtext1[i]->value(),
                                   automatic ? kAutomaticAngle : abutangtext2[i]->value(), 0.0};
        for (int r = 1; r <= SpanNrings[i]->currentIndex() + 1; ++r) {
            values.ring_thickness += parse_number_text(SpanRings[i]->TextMatrix(r, 2));
        }
        const std::string unbuildable = unbuildable_span_text(values);
        if (unbuildable.empty()) continue;
        QuilpField* field = unbuildable.starts_with("rise")              ? SpanRise[i]
                            : unbuildable.starts_with("springing angle") ? abutangtext1[i]
                                                                         : Spanspan[i];
        return refuse("Span " + std::to_string(i) + " cannot be built: " + unbuildable,
                      Geometry_tab, "Span " + std::to_string(i), field);
    }
    return true;
}

}  // namespace tavo
