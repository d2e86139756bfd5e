/*
 * Runs the race command in-process through RunZorvan against the source tree's assets, judging it
 * by exit code, captured output and error text. Args builds the command line for both tests: one
 * follows a good race through to its results file, the other expects code 2 and a message for each
 * bad request.
 */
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

std::vector<std::string> Args(std::vector<std::string> more) {
    std::vector<std::string> args{"--assets", (fs::path(ZORVAN_SOURCE_DIR) / "assets").string(), "race"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A short race prints its table and writes the same rows as JSON.
TEST(RaceCommandScene, RacePrintsItsTableAndWritesTheResults) {
    const test::TempAssets folder;  // a fresh folder: another checkout may run this test at once
    const fs::path file = folder.Root() / "results.json";
    const app_test::Result r = app_test::RunZorvan(
        Args({"circuit", "--ai", "3", "--laps", "1", "--config", "easy", "--results", file.string()}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("pos  car"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("01 sedan easy"), std::string::npos) << r.out;
    std::stringstream json;
    // The temporary stream lives until the end of this statement. If the file can't be opened,
    // text stays empty and each key below is reported.
    json << std::ifstream(file).rdbuf();
    const std::string text = json.str();
    // Three cars were asked for, so position 3 shows the rows reach the last one. The match
    // includes the space after the colon.
    for (const char* key : {"\"position\": 3", "\"total_time\"", "\"best_lap\"", "\"collisions\"",
                            "\"off_track\"", "\"stuck_recoveries\"", "\"laps\": 1"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}

TEST(RaceCommandScene, BadRacesAreRefused) {
    // The last case asks for a valid race, so only its results path can fail.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--ai", "0"},
             {"--laps", "0"},
             {"--config", "insane"},
             {"nowhere"},
             {"test_ground"},
             {"--ai", "1", "--laps", "1", "--results", "/nonexistent-dir/r.json"}}) {
        const app_test::Result r = app_test::RunZorvan(Args(bad));
        EXPECT_EQ(r.code, 2) << bad.front() << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << bad.front();
    }
}

}  // namespace
