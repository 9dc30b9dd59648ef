// The load factors the headless runner gives a project, for end-to-end tests.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tavo::testing {

// The load factor of each case ("case N FACTOR" lines) that `analyse_project` with `options`
// prints for `project`, its output and messages kept in the file `out`. `exit_code` (out, when
// given): the runner's exit status, -1 when it did not exit.
inline std::vector<double> runner_factors(const std::string& project, const std::string& options,
                                          const std::string& out, int* exit_code = nullptr)
{
    const std::string bin = std::string(TAVO_BINARY_DIR) + "/bin/";
    const int status = std::system(
        (bin + "analyse_project " + options + " '" + project + "' > '" + out + "' 2>&1").c_str());
    if (exit_code != nullptr) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<double> values;
    std::istringstream lines(file_text(out));
    std::string line;
    while (std::getline(lines, line)) {
        // A message "case N: REASON" is no factor line.
        std::istringstream in(line);
        std::string word;
        int c = 0;
        double f = 0;
        if (in >> word >> c >> f && word == "case") values.push_back(f);
    }
    return values;
}

// The load factor of each case of `project` on the simplex road, the runner's output kept in
// the file `out`; empty when the runner fails.
inline std::vector<double> runner_load_factors(const std::string& project, const std::string& out)
{
    int exit_code = 0;
    std::vector<double> values = runner_factors(project, "--solver 0 --digits 17", out, &exit_code);
    if (exit_code != 0) return {};
    return values;
}

}  // namespace tavo::testing
