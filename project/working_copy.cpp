#include "project/working_copy.h"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "project/span_file_packing.h"

namespace tavo {

namespace fs = std::filesystem;

namespace {

fs::path with_extension(const fs::path& base, const char* extension)
{
    return fs::path(base.string() + extension);
}

// The working stem's earlier files: the project, span and displaced-geometry files, the
// abutment profiles.
void remove_earlier_files(const fs::path& working_base)
{
    const fs::path folder = working_base.has_parent_path() ? working_base.parent_path() : ".";
    const std::string stem = working_base.filename().string();
    const std::string span_prefix = stem + ".tv";
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(span_prefix, 0) == 0 || name == stem + ".adl" || name == stem + ".adr") {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& p : stale) fs::remove(p, ec);
}

}  // namespace

bool make_working_copy(const fs::path& project_base, const fs::path& working_base,
                       std::string* refusal)
{
    remove_earlier_files(working_base);
    std::error_code ec;
    const bool copied =
        fs::copy_file(with_extension(project_base, ".tvx"), with_extension(working_base, ".tvx"),
                      fs::copy_options::overwrite_existing, ec);
    if (!copied || ec) return false;
    try {
        unpack_span_geometry_files(working_base);
    } catch (const TavoError& e) {
        // What unpacking refuses in the project's text names its line; such a project is
        // refused: nothing more is brought along.
        if (refusal != nullptr && std::string_view(e.what()).find(" (line ") != std::string::npos) {
            *refusal = e.what();
            return true;
        }
        // Other broken span sections stay packed; the build reports them.
    } catch (const std::exception&) {
        // As above: the build reports what is missing.
    }
    for (const char* extension : kProjectGeometryExtensions) {
        const fs::path source = with_extension(project_base, extension);
        const fs::path target = with_extension(working_base, extension);
        if (fs::exists(target, ec) || !fs::is_regular_file(source, ec)) continue;
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    }
    return true;
}

}  // namespace tavo
