// mp-opt PROBLEM @COMMANDS
// Stand-in for the XPRESS optimiser: reads PROBLEM.MAT, takes from the command script the
// right-hand-side set to solve ("rhsname NAME"; without one the file's first set), solves it
// with CLP and writes PROBLEM.ASC: one record per line, a name padded to eight characters in
// double quotes and two numbers. Columns "COL.." give activity and reduced cost, rows "M.."
// activity and dual value, "WORK" the objective. A programme without an optimum gets a file
// with its outcome word and no "WORK" record ("ITERATION LIMIT" when the solve could not
// finish, "OUT OF RANGE" when an entry was too large for CLP, "NOT CHECKED" when no optimum found
// held against the programme). Exit status 0 when the file was
// written.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "external_solvers/standin_lp.h"

using namespace tavo::standin;

namespace {

std::string record(const std::string& name, double first, double second)
{
    std::string padded = name;
    if (padded.size() < 8) padded.append(8 - padded.size(), ' ');
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ", %.17g, %.17g", first, second);
    return "\"" + padded + "\"" + numbers + "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: mp-opt PROBLEM [@COMMANDS]\n";
        return 1;
    }
    const std::string base = argv[1];
    try {
        std::string rhs_name;
        if (argc > 2 && argv[2][0] == '@') {
            std::ifstream commands(argv[2] + 1, std::ios::binary);
            for (std::string line; std::getline(commands, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::istringstream words(line);
                std::string key;
                std::string value;
                if ((words >> key >> value) && key == "rhsname") rhs_name = value;
            }
        }
        std::ifstream in(base + ".MAT", std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + base + ".MAT");
        const MpsProgramme programme = read_mps(in);
        if (rhs_name.empty() && !programme.rhs_names.empty()) rhs_name = programme.rhs_names[0];
        Tolerances tolerances;
        if (gives_up(rhs_name)) tolerances.iteration_limit = 1;
        const LpResult result = solve(programme, rhs_name, tolerances);

        std::string text;
        switch (result.outcome) {
            case Outcome::optimal:
                for (std::size_t c = 0; c < programme.column_names.size(); ++c) {
                    text += record(programme.column_names[c], result.column_values[c],
                                   result.reduced_costs[c]);
                }
                for (std::size_t r = 0; r < programme.row_names.size(); ++r) {
                    text += record(programme.row_names[r], result.row_activities[r],
                                   result.row_duals[r]);
                }
                text += record(programme.objective_row, result.objective, 0.0);
                break;
            case Outcome::infeasible: text = "\"INFEASIBLE\"\n"; break;
            case Outcome::unbounded: text = "\"UNBOUNDED\"\n"; break;
            case Outcome::no_load: text = "\"NO LOAD\"\n"; break;
            case Outcome::unfinished:
                text = "\"ITERATION LIMIT\"\n";
                std::cerr << "mp-opt: " << base << ", RHS set " << rhs_name
                          << ": no solution after " << result.iterations << " iterations\n";
                break;
            case Outcome::out_of_range:
                text = "\"OUT OF RANGE\"\n";
                std::cerr << "mp-opt: " << base << ", RHS set " << rhs_name
                          << ": refused, an entry of magnitude 1E+20 or more, or not a number\n";
                break;
            case Outcome::unchecked:
                text = "\"NOT CHECKED\"\n";
                std::cerr << "mp-opt: " << base << ", RHS set " << rhs_name
                          << ": no solution, no optimum found held against the programme\n";
                break;
        }
        if (!write_whole(base + ".ASC", text)) {
            std::cerr << "mp-opt: cannot write " << base << ".ASC\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "mp-opt: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
