// The load factors the headless runner gives a project, for end-to-end tests.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tavo::testing {

// The load factor of each case of `project` on the simplex road, the runner's output kept in
// the file `out`; empty when the runner fails.
inline std::vector<double> runner_load_factors(const std::string& project, const std::string& out)
{
    const std::string bin = std::string(TAVO_BINARY_DIR) + "/bin/";
    if (std::system((bin + "analyse_project --solver 0 --digits 17 '" + project + "' > '" + out +
                     "' 2>/dev/null").c_str()) != 0) {
        return {};
    }
    std::vector<double> values;
    std::istringstream in(file_text(out));
    std::string word;
    while (in >> word) {
        if (word != "case") continue;
        int c = 0;
        double f = 0;
        in >> c >> f;
        values.push_back(f);
    }
    return values;
}

}  // namespace tavo::testing
