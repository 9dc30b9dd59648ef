// geometry_page_picture IN.tvx CAPTION OUT.png [--user-defined]: opens IN in the Properties
// dialog as the geometry launcher fills it, selects the Geometry page with the tab CAPTION
// ("Span 1", "Pier 1", "Abut 2"), with --user-defined turns that span's shape to "User defined"
// first, shows the dialog and writes its picture to OUT. A tool to look at the pages (run it
// under a display, Xvfb for one); not a user feature.
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <filesystem>
#include <iostream>
#include <memory>

#include "analysis/session.h"
#include "editor/editor_session.h"
#include "editor/properties_form.h"
#include "editor/properties_launchers.h"
#include "editor/rules/geometry_rules.h"
#include "platform/errors.h"
#include "project/span_file_packing.h"

namespace {

namespace fs = std::filesystem;
using namespace tavo;

class PrintingMessages final : public MessageHost {
public:
    MessageAnswer show_message(const std::string& text, MessageIcon, MessageButtons,
                               const std::string& title) override
    {
        std::cerr << "message [" << title << "]: " << text << '\n';
        return MessageAnswer::ok;
    }
};

int run(const fs::path& in, const std::string& caption, const fs::path& out, bool user_defined)
{
    std::string pattern = (fs::temp_directory_path() / "geometry_page_picture.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) raise_error(ErrorKind::file, "no scratch folder");
    const fs::path scratch = pattern;
    const std::string folder = scratch.string() + "/";
    fs::copy_file(in, folder + "temp.tvx");
    unpack_span_geometry_files(scratch / "temp");

    auto model = std::make_unique<AnalysisSession>();
    const bool built = build_model_for_editor(*model, folder, "temp");
    EditorTables tables;
    PrintingMessages messages;
    NullPropertiesHost host;
    PropertiesContext context;
    context.model_file_folder = folder;
    context.model_file_stem = "temp";
    context.model = built ? model.get() : nullptr;
    context.tables = &tables;
    context.messages = &messages;
    context.host = &host;
    int status = 1;
    {
        Properties_form form(context);
        if (prepare_properties_launch(form, PropertiesLauncher::geometry)) {
            int tab = -1;
            for (int t = 0; t < form.Geometry_tab->Tabs(); ++t) {
                if (form.Geometry_tab->TabCaption(t) == caption) tab = t;
            }
            if (tab < 0) {
                std::cerr << "geometry_page_picture: no page \"" << caption << "\"\n";
            } else {
                form.show();
                form.Geometry_tab->setTab(tab);
                const GeometryPageRef page = geometry_page_of_caption(caption);
                if (user_defined && page.kind == 'S') {
                    form.SpanShape[page.number]->setCurrentText(kUserDefinedShape);
                }
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                status = form.grab().save(QString::fromStdString(out.string())) ? 0 : 1;
            }
        }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "--user-defined")) {
        std::cerr << "usage: geometry_page_picture IN.tvx CAPTION OUT.png [--user-defined]\n";
        return 2;
    }
    QApplication app(argc, argv);
    try {
        return run(argv[1], argv[2], argv[3], argc == 5);
    } catch (const std::exception& e) {
        std::cerr << "geometry_page_picture: " << e.what() << '\n';
        return 1;
    }
}
