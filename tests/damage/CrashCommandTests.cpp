// The crash command as a player or an author runs it.

#include <gtest/gtest.h>

#include <string>

#include "app/RunZorvan.h"

namespace {

using app_test::RunZorvan;

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/assets";

TEST(CrashCommandTest, PrintsWhatEachPartLostAndTheDeepestDent) {
    const auto r = RunZorvan({"--assets", kAssets, "crash", "hatch", "--speed", "90", "--into", "pole"});
    ASSERT_EQ(r.code, 0) << r.err;
    // No angle is passed, so the 0 deg here is the command's default.
    EXPECT_NE(r.out.find("crash: hatch at 90 km/h, 0 deg, into the pole"), std::string::npos) << r.out;
    // Only the engine's starting health is fixed; what it drops to is left open, so tuning the
    // damage doesn't break this test.
    EXPECT_NE(r.out.find("part Engine: 40.0 -> "), std::string::npos) << r.out;
    // A frontal hit must leave the rear wheel at exactly its full health.
    EXPECT_NE(r.out.find("part RearLeft: 100.0 -> 100.0"), std::string::npos) << r.out;
    for (const char* line :
         {"loosened:", "torn off:", "glass broken:", "max vertex displacement: ", "engine health: "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

TEST(CrashCommandTest, RefusesWhatItCannotCrash) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each case has one thing wrong, and the message must name it: a negative speed, an unknown
    // obstacle, car or body style.
    for (const Case& c :
         {Case{{"crash", "sedan", "--speed", "-5"}, "--speed is 0..400"},
          Case{{"crash", "sedan", "--speed", "50", "--into", "tree"}, "--into"},
          Case{{"crash", "nosuchcar", "--speed", "50"}, "nosuchcar"},
          Case{{"crash", "sedan", "--speed", "50", "--body", "Tank"}, "no body style 'Tank'"}}) {
        std::vector<std::string> args{"--assets", kAssets};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunZorvan(args);
        // Refusals share exit code 2 and go to the error stream, unlike the report above, which
        // exits with 0.
        EXPECT_EQ(r.code, 2) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

}  // namespace
