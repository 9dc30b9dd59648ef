/*
 * Implements the Geometry pages' rules that need no widget: pure helpers for the springing angle,
 * the pending-change marks, tab indexes and captions, and the message texts, plus a two-stage
 * validation. validate_geometry walks each span's points grid and then its rings grid, and stops
 * at the first empty or non-positive cell with a GeometryCell for the cursor. Only when every cell
 * passes does it call check_geometry_limits. That stage compares pier and abutment widths with
 * each adjacent span's springing extent, asks its questions through the MessageHost, and writes
 * raised pier bases back into the record.
 */
#include "editor/rules/geometry_rules.h"

#include <cmath>

#include "project/number_parsing.h"

namespace tavo {

namespace {

// Message lines are joined by a lone carriage return, with no line feed.
constexpr char kCr = '\r';
const std::string kTitle = "TAVO";

// Rounding of the editor's shown values: floor(x 10^n + 0.5) / 10^n.
double round_shown(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Example: 0.643501 with 3 decimals gives floor(643.501 + 0.5) / 1000 = 0.644.
    return std::floor(x * scale + 0.5) / scale;
}

bool cell_empty(const std::string& text)
{
    // Only blanks and tabs count as padding, so an empty string is empty too. Any other character
    // makes the cell filled, even one that is not a number.
    return text.find_first_not_of(" \t") == std::string::npos;
}

double sum_of_thicknesses(const GeometrySpanRecord& span)
{
    double total = 0.0;
    for (const auto& ring : span.rings) total += parse_number_text(ring.thickness);
    return total;
}

// Thickness of a span's rings measured along its springing joint at `angle`, and its
// horizontal extent; empty when the joint is parallel to the radius' normal (cosine 0), where
// the check has no meaning.
std::optional<double> springing_extent(const GeometrySpanRecord& span, double angle)
{
    const double length = span.span_length;
    const double rise = span.rise;
    // Written as !(x > 0.0) so that a NaN length or rise is rejected along with zero and negative
    // values.
    if (!(length > 0.0) || !(rise > 0.0)) return std::nullopt;
    // Radius of the circle through both springings and the crown: for L 5000 and h 1250 it is 625
    // + 25e6 / 10000 = 3125.
    const double radius = rise / 2.0 + length * length / (8.0 * rise);
    // A semicircle gives 0 in exact arithmetic and a hair below it in floating point.
    const double under_root = radius * radius - (length / 2.0) * (length / 2.0);
    // Distance from the centre to the chord, 1875 in the example; phi, the radius' inclination at
    // the springing, is then atan(1875 / 2500) = 0.6435.
    const double chord_distance = std::sqrt(std::max(0.0, under_root));
    const double phi = std::atan(chord_distance / (length / 2.0));
    const double c = std::cos(angle - phi);
    if (std::fabs(c) < 1e-12) return std::nullopt;
    // The summed ring thickness is stretched along the joint by 1 / cos(angle - phi), then
    // projected onto the horizontal by cos(angle).
    const double along_joint = sum_of_thicknesses(span) / c;
    const double extent = std::cos(angle) * along_joint;
    // A non-finite extent is reported as empty, so callers skip that check instead of comparing
    // with it.
    if (!std::isfinite(extent)) return std::nullopt;
    return extent;
}

void show(MessageHost& messages, const std::string& text)
{
    messages.show_message(text, MessageIcon::exclamation, MessageButtons::ok, kTitle);
}

bool ask_yes(MessageHost& messages, const std::string& text)
{
    // Only an explicit Yes lets validation go on; any other answer counts as No.
    return messages.show_message(text, MessageIcon::exclamation, MessageButtons::yes_no, kTitle) ==
           MessageAnswer::yes;
}

// Starts a fresh result, so base_resets is empty and a caller must copy in any resets already
// made.
GeometryValidation fail_at(int span, int kind, int row, int column)
{
    GeometryValidation result;
    result.failed = true;
    result.cell = GeometryCell{span, kind, row, column};
    return result;
}

// The limit checks, run once every cell is filled and positive.
GeometryValidation check_geometry_limits(GeometryRecord& geometry, MessageHost& messages)
{
    GeometryValidation result;
    const int span_count = static_cast<int>(geometry.spans.size());
    for (int pier = 1; pier <= span_count - 1; ++pier) {
        const GeometrySpanRecord& left = geometry.spans[pier - 1];
        const GeometrySpanRecord& right = geometry.spans[pier];
        // A user-shaped springing on either side of the pier skips its width, base and
        // end-abutment checks.
        if (left.angle_right == kUserShapeAngle || right.angle_left == kUserShapeAngle) continue;
        const auto left_extent = springing_extent(left, left.angle_right);
        const auto right_extent = springing_extent(right, right.angle_left);
        if (!left_extent || !right_extent) continue;
        GeometrySupportRecord& support = geometry.supports[pier];
        // A No ends validation with failed set but no cell; a Yes, or no question at all, goes on
        // to the base check.
        if (support.top < *right_extent + *left_extent) {
            if (!ask_yes(messages, geometry_question_text(1, pier))) {
                result.failed = true;
                return result;
            }
        }
        // The raised base stays in the record and is listed in base_resets, so the page can show
        // it even if a later question is refused.
        if (support.base < support.top) {
            show(messages, geometry_message_text(9, 0, 0));
            support.base = support.top;
            result.base_resets.emplace_back(pier, support.top);
        }
        // The left abutment is checked while pier 1 is visited, against span 1's left springing
        // and supports[0].
        if (pier == 1 && geometry.left_abutment_modelled) {
            const auto extent = springing_extent(left, left.angle_left);
            if (extent && geometry.supports[0].top < *extent &&
                !ask_yes(messages, geometry_question_text(3, 1))) {
                result.failed = true;
                return result;
            }
        }
        // The right abutment is checked while the last pier is visited, against the last span's
        // right springing and supports[span_count + 1].
        if (pier == span_count - 1 && geometry.right_abutment_modelled) {
            const auto extent = springing_extent(right, right.angle_right);
            if (extent && geometry.supports[span_count + 1].top < *extent &&
                !ask_yes(messages, geometry_question_text(4, span_count))) {
                result.failed = true;
                return result;
            }
        }
    }
    // A ring and the support on its left share the builder's joint table of a span.
    for (int s = 1; s <= span_count; ++s) {
        const auto& rings = geometry.spans[s - 1].rings;
        for (int r = 1; r <= static_cast<int>(rings.size()); ++r) {
            const double blocks = parse_number_text(rings[r - 1].blocks);
            // A ring's blocks plus those of the support on its left must stay below the limit.
            // Reaching the limit is a hard stop that shows an OK-only message and puts the cursor
            // on that ring's blocks cell.
            if (blocks + geometry.supports[s - 1].blocks >= kModelRingAndSupportBlockLimit) {
                messages.show_message(geometry_question_text(5, s), MessageIcon::exclamation,
                                      MessageButtons::ok, kTitle);
                GeometryValidation failed = fail_at(s, 3, r, 1);
                // Resets made earlier in this run are carried over, so the record and the page
                // stay in step.
                failed.base_resets = result.base_resets;
                return failed;
            }
        }
    }
    return result;
}

}  // namespace

std::optional<double> automatic_springing_angle(double span_length, double rise)
{
    if (!(span_length > 0.0) || !(rise > 0.0)) return std::nullopt;
    // Closed form of the same phi: for L 5000 and h 1250, atan(1 - 0.25) = atan(0.75) ≈ 0.6435,
    // which is returned as 0.644.
    const double a = std::atan(span_length / (4.0 * rise) - rise / span_length);
    if (!std::isfinite(a)) return std::nullopt;
    return round_shown(a, 3);
}

std::int16_t set_structural(std::int16_t)
{
    // The previous kind is ignored: a structural change overrides any geometry mark or kind bits.
    return 1;
}

std::int16_t mark_geometry(std::int16_t pending_change_kind)
{
    // A structural mark (1) is kept; any other value, kind bits included, becomes 3.
    return pending_change_kind == 1 ? 1 : 3;
}

std::int16_t mark_change_kind(std::int16_t pending_change_kind, std::int16_t bit)
{
    constexpr std::int16_t kAllBits =
        kWeightsChanged | kVerticalPressureChanged | kHorizontalPressureChanged;
    const std::int16_t others = static_cast<std::int16_t>(kAllBits & ~bit);
    // Examples with bit 4: pending 0 gives 4 and pending 8 gives 12. Pending 1, 3 or 12 each hold
    // a bit outside 8 and 16, so they come back unchanged.
    if ((pending_change_kind & ~others) != 0) return pending_change_kind;  // 1, 3 or holds bit
    return static_cast<std::int16_t>(pending_change_kind | bit);
}

int span_tab_index(int span, bool left_abutment_page)
{
    // Example: span 2 is tab 3, or tab 4 when an "Abut 1" page comes before it.
    return left_abutment_page ? 2 * span : 2 * span - 1;
}

GeometryPageRef geometry_page_of_caption(const std::string& caption)
{
    GeometryPageRef page;
    if (caption.empty()) return page;
    page.kind = caption.front();
    const char last = caption.back();
    // Only the final character is read, and a non-digit there gives 0.
    page.number = (last >= '0' && last <= '9') ? last - '0' : 0;
    return page;
}

std::string geometry_message_text(int code, int span, int point_or_ring)
{
    const std::string s = std::to_string(span);
    const std::string n = std::to_string(point_or_ring);
    switch (code) {
        case 1:
            return "Value not entered in user defined grid for:" + std::string(1, kCr) +
                   "Span number " + s + ", point number " + n + ".";
        case 3:
            return "Value not entered in ring table for:" + std::string(1, kCr) + "Span number " +
                   s + ", ring number " + n + ".";
        case 4:
            return "x co-ord value for span number " + s + ", point number " + n + " " +
                   std::string(1, kCr) + "is not greater than value for point number " +
                   std::to_string(point_or_ring - 1) + ".";
        case 5:
            return "Value in ring table for span number " + s + ", ring number " + n + " " +
                   std::string(1, kCr) + "is not greater than zero";
        case 8: return unbuildable_span_message(span);
        case 9: return "Pier/abutment thickness at base reset to equal thickness at top.";
        // An unknown code gives an empty string.
        default: return {};
    }
}

std::string geometry_question_text(int code, int pier_or_span)
{
    const std::string n = std::to_string(pier_or_span);
    const std::string tail = std::string(1, kCr) + "Do you want to continue anyway?";
    switch (code) {
        case 1:
            return "Pier thickness for pier number " + n +
                   " is not large enough to carry both rings." + tail;
        case 3: return "LHS abutment width is not large enough to carry the ring of span 1" + tail;
        case 4:
            return "RHS abutment width is not large enough to carry the ring of span " + n + "." +
                   tail;
        case 5: return "The number of bricks/blocks you have specified exceeds program limits";
        default: return {};
    }
}

std::string unbuildable_span_message(int span)
{
    return "Span " + std::to_string(span) +
           " could not be constructed using the points entered in the user defined grid." +
           std::string(1, kCr) +
           "Tip: user-defined spans are constructed using multiple segments of circles.";
}

GeometryValidation validate_geometry(GeometryRecord& geometry, MessageHost& messages)
{
    // Spans are checked one at a time, points before rings, and the first failing cell in that
    // order is the one reported.
    for (int s = 1; s <= static_cast<int>(geometry.spans.size()); ++s) {
        const GeometrySpanRecord& span = geometry.spans[s - 1];
        if (span.user_defined) {
            for (int p = 1; p <= static_cast<int>(span.points.size()); ++p) {
                const auto& point = span.points[p - 1];
                if (cell_empty(point.x)) {
                    show(messages, geometry_message_text(1, s, p));
                    return fail_at(s, 1, p, 1);
                }
                // x must increase strictly, so a point whose x equals the previous one fails too.
                if (p > 1 &&
                    parse_number_text(point.x) <= parse_number_text(span.points[p - 2].x)) {
                    show(messages, geometry_message_text(4, s, p));
                    return fail_at(s, 1, p, 1);
                }
                if (cell_empty(point.y)) {
                    show(messages, geometry_message_text(1, s, p));
                    return fail_at(s, 2, p, 2);
                }
            }
        }
        for (int r = 1; r <= static_cast<int>(span.rings.size()); ++r) {
            const auto& ring = span.rings[r - 1];
            // Blocks (column 1) are checked before thickness (column 2), and in each cell the
            // emptiness test runs before the value is parsed.
            for (int column = 1; column <= 2; ++column) {
                const std::string& text = column == 1 ? ring.blocks : ring.thickness;
                if (cell_empty(text)) {
                    show(messages, geometry_message_text(3, s, r));
                    return fail_at(s, 3, r, column);
                }
                if (parse_number_text(text) <= 0.0) {
                    show(messages, geometry_message_text(5, s, r));
                    return fail_at(s, 3, r, column);
                }
            }
        }
    }
    // The limit checks run only after every cell has passed.
    return check_geometry_limits(geometry, messages);
}

}  // namespace tavo
