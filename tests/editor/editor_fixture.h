// A Properties dialog opened on a project file in a scratch folder, as the launchers fill it.
#pragma once

#include <QMessageBox>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <memory>
#include <string>

#include "analysis/session.h"
#include "editor/editor_session.h"
#include "editor/properties_form.h"
#include "project/number_parsing.h"
#include "project/project_format.h"
#include "project/span_file_packing.h"
#include "support/fakes.h"
#include "support/runner_factors.h"
#include "support/test_files.h"

namespace tavo::testing {

inline const std::filesystem::path kFixtures = TAVO_FIXTURES_DIR;
inline const std::filesystem::path kExampleFolder = std::filesystem::path(TAVO_FIXTURES_DIR) / ".." / ".." / "examples";

struct OpenedDialog {
    ScratchFolder scratch;
    std::unique_ptr<AnalysisSession> model = std::make_unique<AnalysisSession>();
    EditorTables tables;
    FakeMessageHost messages;
    NullPropertiesHost host;
    std::unique_ptr<Properties_form> form;
    bool filled = false;

    // Copies `text` as the working copy temp.tvx, builds its model and fills a dialog.
    // The per-span geometry files beside `source` come along, as the runner takes them.
    explicit OpenedDialog(const std::string& text, const std::filesystem::path& source = {},
                          bool fill = true)
    {
        scratch.write("temp.tvx", text);
        for (int k = 1; k <= 6 && !source.empty(); ++k) {
            std::filesystem::path companion = source;
            companion.replace_extension(".tv" + std::to_string(k));
            if (std::filesystem::exists(companion)) scratch.write("temp.tv" + std::to_string(k), file_text(companion));
        }
        unpack_span_geometry_files(scratch.base("temp"));
        const bool built = build_model_for_editor(*model, scratch.folder(), "temp");
        PropertiesContext context;
        context.model_file_folder = scratch.folder();
        context.model_file_stem = "temp";
        context.model = built ? model.get() : nullptr;
        context.tables = &tables;
        context.messages = &messages;
        context.host = &host;
        form = std::make_unique<Properties_form>(context);
        if (fill) filled = fill_properties_form(*form);
    }
    std::filesystem::path working_copy() const { return scratch.path() / "temp.tvx"; }
    std::string working_text() const { return file_text(working_copy()); }
};

// The new-project template as a text.
inline std::string template_text() { return std::string(new_project_template()); }

inline std::string fixture_text(const std::string& name) { return file_text(kFixtures / name); }

// The runner's load factors of a project, its output beside the project.
inline std::vector<double> runner_load_factors(const std::filesystem::path& project)
{
    return runner_load_factors(project.string(),
                               (project.parent_path() / (project.stem().string() + ".factors")).string());
}

// With TAVO_REFUSAL_PICTURES set to a folder, the window as a refusal leaves it and the message
// box as the window shows it are saved there (NAME_dialog.png, NAME_message.png) to look at.
inline void save_refusal_pictures(QWidget& window, const std::string& name, const std::string& text)
{
    const char* folder = std::getenv("TAVO_REFUSAL_PICTURES");
    if (folder == nullptr) return;
    const QString stem =
        QString::fromLatin1(folder) + "/" + QString::fromStdString(name).replace(' ', '_').replace('/', '_');
    window.grab().save(stem + "_dialog.png");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("TAVO"),
                    QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.show();  // sized to its text as the window shows it
    box.grab().save(stem + "_message.png");
    box.hide();
}

}  // namespace tavo::testing
