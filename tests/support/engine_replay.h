// The engine model a project builds: the project read, its blocks, loads and contacts built and
// handed over as the engine road does, and the recorded calls replayed into the engine's model
// as the library builds it. Lets a test run the engine's analysis on a project directly.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/model.h"
#include "solvers/engine_transfer.h"
#include "support/built_project.h"
#include "support/fakes.h"
#include "support/recording_engine.h"

namespace tavo::testing {

namespace eng = tavo::engine;

// The engine model the program's calls build, as the library builds it.
inline eng::Model replay_engine_calls(const std::vector<EngineCall>& calls)
{
    eng::Model m;
    for (const EngineCall& c : calls) {
        const std::vector<double>& a = c.args;
        auto i = [&](std::size_t k) { return static_cast<int>(a[k]); };
        if (c.name == "TAVO_open_bridge") {
            m = eng::Model{};
            eng::Settings& s = m.settings;
            s.load_case_count = i(0);
            s.crushing_strength = a[1];
            s.crushing = i(2) == 1;
            s.tolerance = a[3];
            s.max_iterations = i(4);
            s.relaxation = a[5];
            s.radial_friction = a[8];
            s.tangential_friction = a[9];
            s.width = a[10];
            m.loads.assign(static_cast<std::size_t>(s.load_case_count), {});
        } else if (c.name == "TAVO_add_block") {
            const eng::Point v[4] = {{a[0], a[1]}, {a[3], a[4]}, {a[6], a[7]}, {a[9], a[10]}};
            eng::add_block(m, v, i(12), i(13), i(14));
        } else if (c.name == "TAVO_add_load") {
            eng::add_load(m, i(0), {a[1], a[2]}, a[3], a[4], i(5));
        } else if (c.name == "TAVO_add_bar_element") {
            eng::add_bar(m, {a[0], a[1]}, i(2), {a[3], a[4]}, i(5), a[6], a[7]);
        } else if (c.name == "TAVO_add_bar_element_by_block_nos") {
            eng::add_bar_between(m, {a[0], a[1]}, i(2), {a[3], a[4]}, i(5), a[6], a[7]);
        } else if (c.name == "TAVO_add_contact_by_block_no") {
            eng::add_contact(m, i(0), i(1), {a[2], a[3]}, {a[4], a[5]}, a[6]);
        } else if (c.name == "TAVO_add_constraint_by_block_no") {
            eng::add_constraint(m, i(0), i(1), i(2));
        }
    }
    return m;
}

// The engine model of project `stem`.tvx in `folder`.
inline eng::Model engine_model_of_project(const std::filesystem::path& folder,
                                          const std::string& stem)
{
    auto s = std::make_unique<AnalysisSession>();
    read_and_build_project(*s, folder.string() + "/", stem);
    HostServices hosts;
    RecordingEngine recorder;
    FakeEngineExitHost exit_host;
    EXPECT_TRUE(send_model_to_engine(*s, hosts, recorder, exit_host));
    return replay_engine_calls(recorder.calls);
}

}  // namespace tavo::testing
