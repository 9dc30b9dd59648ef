// Running the built analyse_project and reading its output lines, for the runner's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/runner_test.h"

namespace tavo::testing {

inline const std::string kExamples = std::string(TAVO_FIXTURES_DIR) + "/../../examples/";

struct RunResult {
    int exit_code = -1;
    std::vector<double> factors;  // by case, from 1
    int critical = 0;
    bool has_total_ms = false;
    std::string err;
};

// The project files keep their CR LF line ends; lines come without them.
inline std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Lines joined with the CR LF line ends of the project files.
inline std::string join_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Every axle line of the VEHICLES section (position, width, intensity) with its intensity
// multiplied by `factor`.
inline std::string scale_vehicle_axles(const std::string& text, double factor)
{
    std::vector<std::string> lines = split_lines(text);
    bool inside = false;
    int scaled = 0;
    for (std::string& line : lines) {
        if (line == "VEHICLES") inside = true;
        if (line == "END_VEHICLES") inside = false;
        if (!inside) continue;
        const std::size_t first = line.find(',');
        const std::size_t second = line.rfind(',');
        if (first == std::string::npos || first == second) continue;
        std::ostringstream out;
        out << line.substr(0, second + 1) << std::stod(line.substr(second + 1)) * factor;
        line = out.str();
        ++scaled;
    }
    EXPECT_GT(scaled, 0);
    return join_lines(lines);
}

// Runs the runner (by default the built one) with `arguments` (already quoted for the shell), its
// output kept in `dir`, and reads the "case", "critical" and "total_ms" lines.
inline RunResult run_runner(const std::filesystem::path& dir, const std::string& arguments,
                            const std::string& runner = kRunner)
{
    const std::filesystem::path out = dir / "out.txt";
    const std::filesystem::path err = dir / "err.txt";
    const std::string command =
        "'" + runner + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    auto text_of = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    RunResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = text_of(err);
    for (const std::string& line : split_lines(text_of(out))) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case") {
            int n = 0;
            double factor = 0.0;
            in >> n >> factor;
            EXPECT_EQ(n, static_cast<int>(result.factors.size()) + 1) << line;
            result.factors.push_back(factor);
        } else if (word == "critical") {
            in >> result.critical;
        } else if (word == "total_ms") {
            long ms = -1;
            in >> ms;
            result.has_total_ms = ms >= 0;
        }
    }
    return result;
}

// Runs the runner once per entry of `arguments`, up to `jobs` at a time, each with its output
// in a folder of its own under `dir`: the results in the order of `arguments`.
inline std::vector<RunResult> run_runners(const std::filesystem::path& dir,
                                          const std::vector<std::string>& arguments, int jobs = 4)
{
    std::vector<RunResult> results(arguments.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < arguments.size(); i = next++) {
            const std::filesystem::path own = dir / ("run_" + std::to_string(i));
            std::filesystem::create_directories(own);
            results[i] = run_runner(own, arguments[i]);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    return results;
}

// Exit 0, `case_count` finite positive factors, a critical case among them and the time line.
inline void expect_solved(const RunResult& r, std::size_t case_count)
{
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.factors.size(), case_count) << r.err;
    for (double f : r.factors) {
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_GT(f, 0.0);
    }
    EXPECT_GE(r.critical, 1);
    EXPECT_LE(r.critical, static_cast<int>(case_count));
    EXPECT_TRUE(r.has_total_ms);
}

// The project text without its MASONRY_STRENGTH section (infinite strength): one pass on every
// road, so roads that run the crushing iterations and roads that do not solve the same programme.
inline std::string without_masonry_strength(const std::string& text)
{
    std::vector<std::string> kept;
    bool inside = false;
    for (const std::string& line : split_lines(text)) {
        if (line == "MASONRY_STRENGTH") inside = true;
        if (!inside) kept.push_back(line);
        if (line == "END_MASONRY_STRENGTH") inside = false;
    }
    return join_lines(kept);
}

// The project text with its masonry strength (the first number of the MASONRY_STRENGTH line) set
// to `strength` N/mm2; a project of infinite strength gets the section with the editor's
// defaults (automatic method, 20 iterations, beta 1, tolerance 0.5 %).
inline std::string with_masonry_strength(const std::string& text, double strength)
{
    std::ostringstream number;
    number.precision(17);
    number << strength;
    std::vector<std::string> lines = split_lines(text);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != "MASONRY_STRENGTH") continue;
        lines[i + 1] = number.str() + lines[i + 1].substr(lines[i + 1].find(','));
        return join_lines(lines);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "OPTIONAL PARAMETERS") continue;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     {"MASONRY_STRENGTH", number.str() + ",-1,21,.5", "END_MASONRY_STRENGTH"});
        return join_lines(lines);
    }
    ADD_FAILURE() << "no OPTIONAL PARAMETERS line";
    return text;
}

}  // namespace tavo::testing
