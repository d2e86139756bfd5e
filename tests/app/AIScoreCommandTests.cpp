// The drift and pursuit scoring commands, in-process on the shipped scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunZorvan.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using app_test::Result;

// Puts the assets option in front of the subcommand; args is taken by value, so the caller's list
// stays as it was and can be used for a second run.
Result Zorvan(std::vector<std::string> args) {
    args.insert(args.begin(), {"--assets", (fs::path(ZORVAN_SOURCE_DIR) / "assets").string()});
    return app_test::RunZorvan(std::move(args));
}

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Scoring {
    const char* what;
    std::vector<std::string> args;
    const char* printed;  // in every car's or chaser's line
    const char* field;    // in the results file
};

// Runs each command twice with seed 5 and compares the printed text and the results file byte for
// byte, so a figure that depends on timing or unseeded randomness fails here.
TEST(AIScoreCommands, TheSameSeedGivesTheSameFiguresAndResultsFile) {
    const Scoring cases[] = {
        {"drift",
         {"drift", "drift_arena", "--ai", "2", "--seconds", "12"},
         "barrier contact",
         "\"mean_drift_deg\""},
        {"pursuit",
         {"pursuit", "pursuit", "--target", "sedan", "--chasers", "2", "--seconds", "12"},
         "stuck recover",
         "\"first_contact_s\""},
    };
    const test::TempAssets folder;  // a fresh folder: another checkout may run this test at once
    const fs::path& dir = folder.Root();
    for (const Scoring& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> outputs, files;
        for (int run = 0; run < 2; ++run) {
            // The run number is part of the name (drift0.json, drift1.json), so the second run
            // cannot overwrite the first or pass by leaving its file in place. Equal output also
            // requires that this name is not printed, as it differs between the runs.
            const fs::path file = dir / (std::string(c.what) + std::to_string(run) + ".json");
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--seed", "5", "--results", file.string()});
            const Result r = Zorvan(args);
            ASSERT_EQ(r.code, 0) << r.err;
            outputs.push_back(r.out);
            files.push_back(Slurp(file));
        }
        EXPECT_EQ(outputs[0], outputs[1]);
        EXPECT_EQ(files[0], files[1]);
        // Two empty outputs or files would compare equal above; these searches make sure that
        // there is real content.
        EXPECT_NE(outputs[0].find(c.printed), std::string::npos) << outputs[0];
        EXPECT_NE(files[0].find(c.field), std::string::npos) << files[0];
        EXPECT_NE(files[0].find("\"seed\": 5"), std::string::npos) << files[0];
    }
}

// Each row must exit with 2 and name the offending scene, option, car or file on the error stream;
// only a fragment of the message is compared, so the wording around it may change.
TEST(AIScoreCommands, BadInputExitsTwoWithAReason) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"drift", "nowhere"}, "unknown scene 'nowhere'"},
        {{"drift", "test_ground"}, "has no route"},
        {{"drift", "drift_arena", "--ai", "0"}, "--ai"},
        {{"drift", "drift_arena", "--seconds", "-1"}, "--seconds"},
        {{"pursuit", "pursuit"}, "--target"},
        {{"pursuit", "drift_arena", "--target", "sedan"}, "no town"},
        {{"pursuit", "pursuit", "--target", "nosuchcar", "--seconds", "1"}, "cannot place car 'nosuchcar'"},
        {{"drift", "drift_arena", "--seconds", "0.1", "--results", "/nonexistent-dir/r.json"}, "r.json"},
    };
    for (const auto& c : cases) {
        const Result r = Zorvan(c.args);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
