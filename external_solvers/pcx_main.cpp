// pcx PROBLEM.MPS
// Stand-in for the PCx solver: reads PROBLEM.MPS and the option file PROBLEM.spc
// (dualfeastol, prifeastol, opttol, rhsname), solves the named right-hand-side set with CLP and
// writes the report PROBLEM.log and the solution PROBLEM.out in the layout the program's PCx
// reader takes; a solve that cannot finish within its iteration limit, or a programme with an
// entry CLP cannot take (refused unsolved), gets a report without an objective, which the reader
// takes for no solution; so does one whose every optimum failed its check against the
// programme ("NOT CHECKED"). Exit status 0 when both files were written, 1 otherwise.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "external_solvers/standin_lp.h"

using namespace tavo::standin;

namespace {

// Unbounded below: the objective the report gives (far below any load factor).
constexpr double kUnboundedObjective = -1E+30;
// Relative infeasibility the report gives for the side that failed.
constexpr double kFailedInfeasibility = 1.0;

// The objective's number from column 19 of its line: a sign place and at most 15 characters,
// so the reader's 16-character field holds it whole.
std::string objective_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9e", std::fabs(value));
    std::string digits = text;
    if (digits.size() > 15) {
        std::snprintf(text, sizeof text, "%.8e", std::fabs(value));
        digits = text;
    }
    return (value < 0.0 ? "-" : " ") + digits;
}

// p in columns 9 to 19, d in columns 33 to 43.
std::string infeasibilities_line(double primal, double dual)
{
    char p[32];
    char d[32];
    std::snprintf(p, sizeof p, "%11.4e", primal);
    std::snprintf(d, sizeof d, "%11.4e", dual);
    std::string line = "Primal: ";
    line += p;
    line += "   Dual:     ";
    line += d;
    return line;
}

const char* outcome_word(Outcome outcome)
{
    switch (outcome) {
        case Outcome::optimal: return "OPTIMAL";
        case Outcome::infeasible: return "INFEASIBLE";
        case Outcome::unbounded: return "UNBOUNDED";
        case Outcome::no_load: return "NO LOAD";
        case Outcome::unfinished: return "ITERATION LIMIT";
        case Outcome::out_of_range: return "OUT OF RANGE";
        case Outcome::unchecked: return "NOT CHECKED";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pcx PROBLEM.MPS\n";
        return 1;
    }
    const std::string mps_path = argv[1];
    const std::string base = without_extension(mps_path);
    try {
        Tolerances tolerances;
        std::string rhs_name;
        std::ifstream options(base + ".spc", std::ios::binary);
        for (std::string line; std::getline(options, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream words(line);
            std::string key;
            std::string value;
            if (!(words >> key >> value)) continue;
            if (key == "dualfeastol") tolerances.dual = std::stod(value);
            if (key == "prifeastol") tolerances.primal = std::stod(value);
            if (key == "opttol") tolerances.optimality = std::stod(value);
            if (key == "rhsname") rhs_name = value;
        }
        std::ifstream in(mps_path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + mps_path);
        const MpsProgramme programme = read_mps(in);
        if (rhs_name.empty() && !programme.rhs_names.empty()) rhs_name = programme.rhs_names[0];
        if (gives_up(rhs_name)) tolerances.iteration_limit = 1;
        const LpResult result = solve(programme, rhs_name, tolerances);

        std::string log = "PCx stand-in (CLP)\nProblem: " + programme.name +
                          "   RHS set: " + rhs_name + "\nStatus: " +
                          outcome_word(result.outcome) + "\n";
        std::string out = std::string(outcome_word(result.outcome)) + "\n" + "Problem " +
                          programme.name + ", RHS set " + rhs_name + "\n" +
                          " Column   Activity        Reduced cost\n";
        switch (result.outcome) {
            case Outcome::optimal:
                log += "Primal Objective =" + objective_text(result.objective) + "\n";
                log += "Dual   Objective =" + objective_text(result.objective) + "\n";
                log += "Relative Infeasibilities:\n" + infeasibilities_line(0.0, 0.0) + "\n";
                for (std::size_t c = 0; c < programme.column_names.size(); ++c) {
                    const std::string& name = programme.column_names[c];
                    if (name.rfind("COL", 0) != 0) continue;
                    char row[96];
                    std::snprintf(row, sizeof row, "COL%-5s  %15.8e %15.8e", name.c_str() + 3,
                                  result.column_values[c], result.reduced_costs[c]);
                    out += std::string(row) + "\n";
                }
                break;
            case Outcome::no_load:
                log += "Primal Objective =" + objective_text(0.0) + "\n";
                log += "Dual   Objective =" + objective_text(0.0) + "\n";
                log += "Relative Infeasibilities:\n" + infeasibilities_line(0.0, 0.0) + "\n";
                break;
            case Outcome::unbounded:
                log += "Primal Objective =" + objective_text(kUnboundedObjective) + "\n";
                log += "Relative Infeasibilities:\n" +
                       infeasibilities_line(0.0, kFailedInfeasibility) + "\n";
                break;
            case Outcome::infeasible:
                log += "Relative Infeasibilities:\n" +
                       infeasibilities_line(kFailedInfeasibility, 0.0) + "\n";
                break;
            case Outcome::unfinished:
                // No objective: the reader finds no solution.
                log += "No solution after " + std::to_string(result.iterations) +
                       " iterations\n";
                std::cerr << "pcx: " << mps_path << ", RHS set " << rhs_name
                          << ": no solution after " << result.iterations << " iterations\n";
                break;
            case Outcome::out_of_range:
                // No objective: the reader finds no solution.
                log += "Refused: an entry of magnitude 1E+20 or more, or not a number\n";
                std::cerr << "pcx: " << mps_path << ", RHS set " << rhs_name
                          << ": refused, an entry of magnitude 1E+20 or more, or not a number\n";
                break;
            case Outcome::unchecked:
                // No objective: the reader finds no solution.
                log += "No solution: no optimum found held against the programme\n";
                std::cerr << "pcx: " << mps_path << ", RHS set " << rhs_name
                          << ": no solution, no optimum found held against the programme\n";
                break;
        }
        if (!write_whole(base + ".out", out) || !write_whole(base + ".log", log)) {
            std::cerr << "pcx: cannot write the results of " << mps_path << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "pcx: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
