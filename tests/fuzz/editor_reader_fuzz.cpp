// Fuzz target of the editor's reader of the project file. Each input is written as the working
// copy of a project in a folder of this process and read into one Properties dialog (offscreen
// Qt), as Form_Load's check reads it into a scratch dialog first. Input failures are the
// reader's TavoError, whose text names the line; anything else (another exception, a sanitizer
// report such as a number cast to int beyond its range) is a crash.
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "editor/project_file_reader.h"
#include "editor/properties_form.h"
#include "fuzz/fuzz_folder.h"
#include "platform/errors.h"

namespace {

using namespace tavo;

testing::FuzzFolder& fuzz_folder()
{
    static testing::FuzzFolder folder("tavo_editor_fuzz");
    return folder;
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "editor_reader_fuzz";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();
    (void)offscreen;
    static QApplication app(argc, argv);
    return app;
}

// The dialog, made once: each input is read into a fresh copy of its tables.
Properties_form& dialog(EditorTables& tables)
{
    static PropertiesContext context;
    static std::unique_ptr<Properties_form> form;
    context.model_file_folder = fuzz_folder().folder();
    context.model_file_stem = "fuzz";
    context.tables = &tables;
    if (!form) form = std::make_unique<Properties_form>(context);
    return *form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    application();
    testing::write_fuzz_file(fuzz_folder().project(),
                             std::string_view(reinterpret_cast<const char*>(data), size));
    static EditorTables tables;
    tables = EditorTables{};
    Properties_form& form = dialog(tables);
    bool read = true;
    try {
        read_project_file(form, fuzz_folder().project());
    } catch (const TavoError& e) {
        read = false;
        // Every refusal names its line.
        if (std::string(e.what()).find("(line ") == std::string::npos) std::abort();
    }
    (void)read;
    return 0;
}
