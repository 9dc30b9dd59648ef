// project_roundtrip IN.tvx OUT.tvx: opens IN as the program does (a working copy in a scratch
// folder, per-span geometry unpacked or brought along), fills the Properties dialog offscreen with
// the reader, writes the working copy with the writer (status 0), packs it as saving does and
// copies it to OUT. Prints what the editor could not carry. A test tool: it checks that a file
// survives the editor.
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <memory>

#include "analysis/session.h"
#include "editor/editor_session.h"
#include "editor/project_file_writer.h"
#include "editor/properties_form.h"
#include "platform/errors.h"
#include "project/span_file_packing.h"
#include "project/working_copy.h"
#include "tools/tool_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tavo;
using tools::PrintingMessages;
using tools::ScratchFolder;

int run(const fs::path& in, const fs::path& out)
{
    ScratchFolder scratch("project_roundtrip");
    const std::string stem = "temp";
    fs::copy_file(in, scratch.folder() + stem + ".tvx", fs::copy_options::overwrite_existing);
    // The per-span geometry files and abutment profiles beside IN come along, as File > Open
    // takes them (a packed span section, unpacked below, wins over a file beside IN).
    for (const char* extension : kProjectGeometryExtensions) {
        fs::path profile = in;
        profile.replace_extension(extension);
        if (fs::exists(profile)) {
            fs::copy_file(profile, scratch.folder() + stem + extension,
                          fs::copy_options::overwrite_existing);
        }
    }
    unpack_span_geometry_files(fs::path(scratch.folder()) / stem);

    auto model = std::make_unique<AnalysisSession>();
    const bool built = build_model_for_editor(*model, scratch.folder(), stem);
    if (!built) std::cout << "model: not built, the block grids stay empty\n";

    EditorTables tables;
    PrintingMessages messages;
    NullPropertiesHost host;
    PropertiesContext context;
    context.model_file_folder = scratch.folder();
    context.model_file_stem = stem;
    // Refusals name IN's files, not the scratch copies.
    context.user_file_base = (in.parent_path() / in.stem()).string();
    context.model = built ? model.get() : nullptr;
    context.tables = &tables;
    context.messages = &messages;
    context.host = &host;
    Properties_form form(context);
    if (!fill_properties_form(form)) {
        std::cerr << "project_roundtrip: refused: " << form.last_read_failure << '\n';
        return 1;
    }
    for (const std::string& record : form.unmatched_records) {
        std::cout << "not carried: " << record << '\n';
    }
    form.store_automatic_angle_marks();
    std::int16_t status = 0;
    const WriteOutcome written = write_project_file(form, status);
    if (!written.ok) {
        std::cerr << "project_roundtrip: write failed: " << written.failure << '\n';
        return 1;
    }
    if (status != 0) {
        std::cerr << "project_roundtrip: span " << status << " cannot be built from its points\n";
        return 1;
    }
    pack_span_geometry_files(fs::path(scratch.folder()) / stem, ".tvx");
    fs::copy_file(scratch.folder() + stem + ".tvx", out, fs::copy_options::overwrite_existing);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: project_roundtrip IN.tvx OUT.tvx\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "project_roundtrip: " << e.what() << '\n';
        return 1;
    }
}
