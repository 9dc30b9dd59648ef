/*
 * Shared helpers of the analysis: View menu check marks into display flags, padded text fields,
 * host folders, the standard error boxes, working-copy file paths shown under the user's saved
 * project names, file errors turned into user messages, the fill surface level at a point, and the
 * automatic crushing convergence settings. Nothing is kept between calls; every function works on
 * the session records or host services it is given. choose_crushing_method_automatically sets
 * auto_convergence_on, which adjust_convergence_parameter tests, so the choice must run before any
 * adjustment has effect. adjust_convergence_parameter reads the per-pass load factors that
 * run_analysis_step's solution reading stores in iteration_load_factors.
 */
#include "analysis/shared_routines.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "platform/errors.h"
#include "platform/vb_math.h"
#include "project/user_file_names.h"

namespace tavo {

namespace {

double check_mark(const ViewMenuHost& view_menu, ViewMenuItem item)
{
    // A checked item reads as 1.0 and an unchecked one as 0.0, the numeric flag form the display
    // flags hold.
    return view_menu.is_checked(item) ? 1.0 : 0.0;
}

// A folder text as the rest of the program holds it: ending in "/". Empty stays empty.
std::string with_trailing_separator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

bool usable_user_folder(const std::optional<std::string>& folder)
{
    // An absent, empty or root-only folder counts as unusable, so the caller moves on to its
    // fallback.
    return folder.has_value() && !folder->empty() && *folder != "/";
}

constexpr const char* kErrorTitle = "TAVO Error!";

}  // namespace

// The four out-parameters let a caller read those marks into variables other than the flags; the
// overload below points them at the flags' own fields.
void read_view_menu_flags(DisplayFlags& flags, double& ring_constraints, double& arch_centreline,
                          double& dead_load_pressures, double& thrust_line,
                          const ViewMenuHost& view_menu)
{
    ring_constraints = check_mark(view_menu, ViewMenuItem::Revealringsep);
    arch_centreline = check_mark(view_menu, ViewMenuItem::Revealcent);
    dead_load_pressures = check_mark(view_menu, ViewMenuItem::shextforce);
    flags.show_live_load_pressures = check_mark(view_menu, ViewMenuItem::shliveloads);
    flags.show_contacts = check_mark(view_menu, ViewMenuItem::shcontacts);
    flags.show_constraints = check_mark(view_menu, ViewMenuItem::shconstraints);
    thrust_line = check_mark(view_menu, ViewMenuItem::shthrust);
    flags.show_hinges = check_mark(view_menu, ViewMenuItem::sh_hinges);
}

void read_view_menu_flags(DisplayFlags& flags, const ViewMenuHost& view_menu)
{
    read_view_menu_flags(flags, flags.show_ring_constraints, flags.show_arch_centreline,
                         flags.show_dead_load_pressures, flags.show_thrust_line, view_menu);
}

std::string pad_text_field(const std::string& text, std::int16_t width)
{
    // A width of zero or less gives an empty text.
    if (width <= 0) return {};
    // Empty text becomes "not entered"; 55 blanks are appended and the result cut to width, so
    // "abc" at width 8 gives "abc     " and no result is longer than the text plus 55.
    std::string padded = text.empty() ? std::string("not entered") : text;
    padded.append(55, ' ');
    return padded.substr(0, static_cast<std::size_t>(width));
}

std::string get_temp_folder(const FolderHost& folders)
{
    return with_trailing_separator(folders.temp_folder());
}

void show_file_not_found_error(MessageHost& messages)
{
    messages.show_message("No such file, or path incorrect", MessageIcon::exclamation,
                          MessageButtons::ok, kErrorTitle);
}

void show_invalid_format_error(MessageHost& messages, MainWindowHost& main_window,
                               const std::string& detail, const std::string& file)
{
    std::string text = "Input file has invalid format";
    if (!file.empty()) text += "\r\n" + file;
    if (!detail.empty()) text += "\r\n" + detail;
    messages.show_message(text, MessageIcon::exclamation, MessageButtons::ok, kErrorTitle);
    // The main window's VisProps2 is called after the message whether or not a file or detail was
    // added.
    main_window.VisProps2();
}

std::string user_file_path(const AnalysisSession& session, const std::string& path)
{
    const ModelFileLocation& model = session.model_file_location;
    const SavedProjectLocation& saved = session.saved_project_location;
    const std::string working = model.model_file_folder + model.model_file_stem;
    // Only a path starting with the working folder and stem, followed at once by ".", is mapped.
    // With working "/w/job" and saved "/p/" plus "bridge", "/w/job.adl" gives "/p/bridge.adl",
    // while "/w/jobs.adl" is returned unchanged; an empty saved name or stem also leaves the path
    // as it is.
    if (saved.saved_project_name.empty() || model.model_file_stem.empty() ||
        path.size() <= working.size() || path.compare(0, working.size(), working) != 0 ||
        path[working.size()] != '.') {
        return path;
    }
    return saved.saved_project_folder + saved.saved_project_name + path.substr(working.size());
}

std::string analysed_project_path(const AnalysisSession& session)
{
    const ModelFileLocation& model = session.model_file_location;
    // The analysed project is the working .tvx file, named as the user saved it when a saved name
    // exists.
    return user_file_path(session, model.model_file_folder + model.model_file_stem + ".tvx");
}

std::string refusal_detail(const AnalysisSession& session, const std::exception& failure)
{
    // Only TavoError texts are parsed for a file or section; any other exception gives an empty
    // detail.
    if (dynamic_cast<const TavoError*>(&failure) == nullptr) return {};
    return refusal_detail(failure.what(), working_file_base(session), user_file_base(session));
}

std::string missing_file_lines(const AnalysisSession& session, const std::string& failure)
{
    return missing_file_lines(failure, working_file_base(session), user_file_base(session));
}

std::string working_file_base(const AnalysisSession& session)
{
    const ModelFileLocation& model = session.model_file_location;
    // An empty stem gives an empty base, which leaves the error texts' paths unrewritten.
    return model.model_file_stem.empty() ? std::string()
                                         : model.model_file_folder + model.model_file_stem;
}

std::string user_file_base(const AnalysisSession& session)
{
    const SavedProjectLocation& saved = session.saved_project_location;
    return saved.saved_project_name.empty() ? std::string()
                                            : saved.saved_project_folder + saved.saved_project_name;
}

std::string refusal_detail(const std::string& failure, const std::string& working_base,
                           const std::string& user_base)
{
    const std::string missing = missing_file_lines(failure, working_base, user_base);
    // A named file gives the file lines; otherwise the whole text is returned with its paths in
    // the user's words.
    return missing.empty() ? user_file_words(failure, working_base, user_base) : missing;
}

std::string missing_file_lines(const std::string& failure, const std::string& working_base,
                               const std::string& user_base)
{
    // The file name runs from after the marker to the end of the text; only the unreadable-line
    // form carries a cause, after a tab.
    static constexpr std::string_view kMissing = "File not found: ";
    static constexpr std::string_view kUnreadable = "Cannot read file: ";
    static constexpr std::string_view kBadLine = "Unreadable file: ";
    // The file named (as written) and, of a file read in part, where and why it cannot be read.
    struct Named {
        bool missing = false;
        std::string file;
        std::string cause;
    };
    const auto named_in = [](const std::string& text) -> std::optional<Named> {
        Named n;
        std::size_t at = text.find(kMissing);
        if (at != std::string::npos) {
            n.missing = true;
            n.file = text.substr(at + kMissing.size());
        } else if ((at = text.find(kUnreadable)) != std::string::npos) {
            n.file = text.substr(at + kUnreadable.size());
        } else if ((at = text.find(kBadLine)) != std::string::npos) {
            n.file = text.substr(at + kBadLine.size());
            const std::size_t tab = n.file.find('\t');
            if (tab != std::string::npos) {
                n.cause = n.file.substr(tab + 1);
                n.file.resize(tab);
            }
        } else {
            return std::nullopt;
        }
        return n;
    };
    const std::optional<Named> named = named_in(failure);
    if (!named) return {};
    // What the project reads from the file, by its extension as the program names it.
    const std::size_t dot = named->file.find_last_of('.');
    const std::string extension =
        dot == std::string::npos ? std::string() : named->file.substr(dot);
    std::string role;
    if (extension == ".adl") {
        role = "the left abutment's profile";
    } else if (extension == ".adr") {
        role = "the right abutment's profile";
    } else if (extension == ".tv0") {
        role = "the displaced geometry";
    } else if (extension.size() > 3 && extension.compare(0, 3, ".tv") == 0 &&
               extension.find_first_not_of("0123456789", 3) == std::string::npos) {
        role = "span " + extension.substr(3) + "'s user-defined arch shape";
    }
    // The file and the cause's line as the user knows them.
    const Named shown =
        named_in(user_file_words(failure, working_base, user_base)).value_or(*named);
    std::string text = shown.file + "\r\n";
    text += named->missing        ? "The file is missing"
            : shown.cause.empty() ? "The file cannot be read"
                                  : "The file cannot be read, " + shown.cause;
    text += role.empty() ? std::string(".") : "; the project reads " + role + " from it.";
    return text;
}

double get_surface_level(const FillProfile& profile, double fill_depth,
                         const SpringingCorners& corners, std::int16_t span, double x)
{
    // The level is measured from the inner-left springing of the span; with no profile points the
    // surface is flat at fill_depth above it.
    const double datum = corners.springing_inner_left_y(span, 1);
    const std::int16_t count = profile.fill_profile_point_count;
    if (count == 0) return fill_depth + datum;

    const Table2<double>& p = profile.fill_profile_points;
    // The first point at or beyond x, from point 2 on; the search never looks past the last
    // point, so a full 20-point profile is read within its table.
    int seg = 2;
    while (seg <= count && x > p(seg, 1)) ++seg;
    if (seg > count) seg = count;
    // One point: the line from point 0, which stays (0, 0), to point 1.
    const double slope = checked_divide(p(seg, 2) - p(seg - 1, 2), p(seg, 1) - p(seg - 1, 1));
    const double intercept = p(seg, 2) - p(seg, 1) * slope;
    return slope * x + intercept + datum;
}

double get_surface_level(const AnalysisSession& session, std::int16_t span, double x)
{
    return get_surface_level(session.fill_profile, session.bridge_data.fill_depth,
                             session.springing_corners, span, x);
}

void choose_crushing_method_automatically(CrushingIterationSettings& settings,
                                          const BridgeData& bridge, const BlockModel& model)
{
    // The flag is cleared on every call; only iteration_method -1 turns automatic convergence on.
    settings.auto_convergence_on = 0;
    if (settings.iteration_method != -1.0) return;
    settings.auto_convergence_on = 1;
    // The beta defaults apply only on the re-read of the second pass.
    if (settings.analysis_count == 1) settings.convergence_beta = 0.9;
    // The method becomes 0 when every span has one ring and 1 when any span has more, which also
    // lowers that pass's beta to 0.6.
    settings.iteration_method = 0.0;
    for (int span = 1; span <= bridge.span_count; ++span) {
        if (model.span_ring_count(span) > 1) {
            settings.iteration_method = 1.0;
            if (settings.analysis_count == 1) settings.convergence_beta = 0.6;
        }
    }
}

void adjust_convergence_parameter(CrushingIterationSettings& settings)
{
    if (settings.auto_convergence_on != 1) return;
    const int n = settings.analysis_count;
    // From the third pass on, with factors 0.8, 1.0 and 0.7 for passes 1 to 3, d1 is 0.2 and d2
    // 0.3; the factor fell and the step grew, so beta drops by 0.4, say from 0.6 to 0.2, and never
    // below 0.1.
    if (n >= 3) {
        // The reader may have set the shared beta again since the last pass; carry ours on.
        settings.convergence_beta = settings.last_adjusted_beta;
        const Table1<float>& lf = settings.iteration_load_factors;
        // Differences in single precision, as the load factors are stored.
        const float d1 = std::fabs(lf(n - 2) - lf(n - 1));
        const float d2 = std::fabs(lf(n - 1) - lf(n));
        if (lf(n - 1) > lf(n) && d2 > d1) settings.convergence_beta -= 0.4;
        if (settings.convergence_beta < 0.1) settings.convergence_beta = 0.1;
    }
    // Stored on every call, also before the third pass, so the next adjustment starts from this
    // beta.
    settings.last_adjusted_beta = settings.convergence_beta;
}

std::string get_special_folder_path(const FolderHost& folders, std::int32_t id)
{
    // The special folder, else the user fallback folder, else an empty text; each result ends in
    // "/".
    const std::optional<std::string> special = folders.special_folder(id);
    if (usable_user_folder(special)) return with_trailing_separator(*special);
    const std::optional<std::string> fallback = folders.user_fallback_folder();
    if (usable_user_folder(fallback)) return with_trailing_separator(*fallback);
    return {};
}

void show_invalid_data_error(AnalysisSession& session, MessageHost& messages, double code)
{
    // Code 1 sets the text; any other code shows whatever status_text already holds.
    if (code == 1.0) session.status_text = "Error - invalid data file";
    messages.show_message(session.status_text, MessageIcon::exclamation, MessageButtons::ok,
                          "TAVO - Error!");
}

}  // namespace tavo
