/*
 * Writes the external solvers' input and run scripts and starts them. start_pcx_batch picks the
 * cases (the current one alone in a later crushing pass, otherwise all), pairs each case's option
 * file with its text and adds the PCx script last. start_xpress_batch first removes the previous
 * solution, then hands over its single script. write_and_start writes the files in list order and
 * starts the script only after every file is written. A write or start failure shows a message and
 * sets abort_requested; files already written stay on disk.
 */
#include "solvers/external_batch.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/errors.h"
#include "solvers/mps_writer.h"

namespace tavo {

namespace {

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close, so a failure in opening, writing or the final flush all raise, naming
    // the path.
    if (!out) raise_error(ErrorKind::file, path);
}

bool file_exists(const std::string& path)
{
    std::error_code ec;
    // The error_code overload: a path that cannot be examined counts as absent instead of
    // throwing.
    return std::filesystem::exists(path, ec);
}

// Shows why the run could not be started and takes the abort path.
void refuse_run(AnalysisSession& session, const HostServices& hosts, const std::string& text)
{
    if (hosts.messages != nullptr) {
        hosts.messages->show_message(text, MessageIcon::exclamation, MessageButtons::ok,
                                     kExternalErrorTitle);
    }
    session.abort_requested = 1;
}

void write_and_start(AnalysisSession& session, const HostServices& hosts, ScriptHost& scripts,
                     const std::vector<std::pair<std::string, std::string>>& files,
                     const std::string& script)
{
    for (const auto& [path, text] : files) {
        try {
            write_file(path, text);
        } catch (const TavoError&) {
            // Stops at the first file that fails, so the script is never started; files written
            // before it are left in place.
            refuse_run(session, hosts, "Unable to write the file " + path + ".");
            return;
        }
    }
    if (!scripts.start_script(script)) {
        refuse_run(session, hosts, "Unable to start the solver script " + script + ".");
    }
}

}  // namespace

ExternalSolverSettings external_solvers_beside(const std::string& program_folder)
{
    return {program_folder + kPcxProgramName, program_folder + kXpressFolderName};
}

bool later_pass_runs_current_case_only(const AnalysisSession& session)
{
    const CrushingIterationSettings& crushing = session.crushing_iteration_settings;
    // Example: with finite strength on, analysis_count 2 gives true; analysis_count 1 with
    // lone_crushing_case 0 gives false, so every case is run.
    return crushing.finite_strength_on == 1.0 &&
           (crushing.analysis_count > 1 || session.lone_crushing_case != 0);
}

std::string model_file(const AnalysisSession& session, const char* extension)
{
    const ModelFileLocation& where = session.model_file_location;
    return where.model_file_folder + where.model_file_stem + extension;
}

std::string model_case_file(const AnalysisSession& session, long load_case, const char* extension)
{
    const ModelFileLocation& where = session.model_file_location;
    // Example: folder "/m/", stem "arch", case 3, ".spc" gives "/m/arch3.spc".
    return where.model_file_folder + where.model_file_stem + std::to_string(load_case) + extension;
}

std::string pcx_option_text(long load_case)
{
    // The three tolerance lines are the same for every case; only the rhsname line differs, naming
    // case k's right-hand-side set, so one programme file serves every case.
    return "dualfeastol 0.000001\r\n"
           "prifeastol 0.000001\r\n"
           "opttol 0.000001\r\n"
           "rhsname " +
           rhs_set_name(load_case) + "\r\n";
}

std::string pcx_script_text(const AnalysisSession& session, const std::vector<long>& cases,
                            const std::string& pcx_program,
                            const std::function<bool(const std::string&)>& exists)
{
    // The common names carry no case number: each case's options are copied onto the common option
    // file before PCx runs, and the common results are copied back out afterwards.
    const std::string common_options = shell_quoted(model_file(session, kOptionExtension));
    const std::string common_solution = shell_quoted(model_file(session, kPcxSolutionExtension));
    const std::string common_report = shell_quoted(model_file(session, kPcxReportExtension));
    std::string script = "#!/bin/sh\n";
    for (const long k : cases) {
        const std::string options = model_case_file(session, k, kOptionExtension);
        const std::string solution = model_case_file(session, k, kPcxSolutionExtension);
        const std::string report = model_case_file(session, k, kPcxReportExtension);
        script += "cp " + shell_quoted(options) + " " + common_options + "\n";
        // The common results go before every case, so a case that fails leaves none behind
        // for the copies below to hand on as its own.
        script += "rm -f " + common_solution + "\n";
        script += "rm -f " + common_report + "\n";
        // exists is asked while the script is built, not when it runs, so a case file that appears
        // later is not removed by these lines.
        if (exists(solution)) script += "rm -f " + shell_quoted(solution) + "\n";
        if (exists(report)) script += "rm -f " + shell_quoted(report) + "\n";
        // Every case runs the same programme file; only the copied option file tells them apart.
        script += shell_quoted(pcx_program) + " " +
                  shell_quoted(model_file(session, kPcxProgrammeExtension)) + "\n";
        script += "cp " + common_solution + " " + shell_quoted(solution) + "\n";
        script += "cp " + common_report + " " + shell_quoted(report) + "\n";
        // Last: the reader takes the option file's removal as the case's results being in place.
        script += "rm -f " + shell_quoted(options) + "\n";
    }
    return script;
}

std::string xpress_script_text(const AnalysisSession& session,
                               const ExternalSolverSettings& settings)
{
    const ModelFileLocation& where = session.model_file_location;
    const std::string& folder = settings.xpress_folder;
    return "#!/bin/sh\n"
           "cd " + shell_quoted(folder) + "\n" +
           shell_quoted(folder + kXpressProgramName) + " " +
           shell_quoted(where.model_file_folder + where.model_file_stem) + " " +
           shell_quoted(std::string("@") + folder + kXpressCommandScriptName) + "\n" +
           "rm -f " + shell_quoted(folder + kXpressScriptName) + "\n";
}

void start_pcx_batch(AnalysisSession& session, const HostServices& hosts,
                     const ExternalSolverSettings& settings, ScriptHost& scripts)
{
    std::vector<long> cases;
    if (later_pass_runs_current_case_only(session)) {
        cases.push_back(static_cast<long>(session.current_load_case));
        session.iteration_load_case = session.current_load_case;
    } else {
        // With load_case_count 0 the list is empty, and the script holds only its first line yet
        // is still written and started.
        for (long k = 1; k <= session.analysis_load_cases.load_case_count; ++k) cases.push_back(k);
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const long k : cases) {
        files.emplace_back(model_case_file(session, k, kOptionExtension), pcx_option_text(k));
    }
    const std::string script =
        session.model_file_location.model_file_folder + kPcxScriptName;
    // Added last, so the script is written after every option file it copies.
    files.emplace_back(script, pcx_script_text(session, cases, settings.pcx_program, file_exists));
    write_and_start(session, hosts, scripts, files, script);
}

void start_xpress_batch(AnalysisSession& session, const HostServices& hosts,
                        const ExternalSolverSettings& settings, ScriptHost& scripts)
{
    std::error_code ec;
    // A missing file is no error; removing it first means a ".ASC" found later comes from this
    // run.
    std::filesystem::remove(model_file(session, kXpressSolutionExtension), ec);
    const std::string script = settings.xpress_folder + kXpressScriptName;
    write_and_start(session, hosts, scripts, {{script, xpress_script_text(session, settings)}},
                    script);
}

}  // namespace tavo
