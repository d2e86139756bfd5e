/*
 * Runs the command line on argument lists and checks the exit code, the output and the error text
 * it hands back. Tests that need faulty or tiny content write it into a temporary asset folder and
 * pass that as the asset root; the others use the source tree's assets. The last test skips the
 * command line and steps a game directly, comparing state hashes between runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/RunZorvan.h"
#include "host/reflect/StateHash.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

using app_test::Result;

// Adds nothing to the arguments, so a test that needs assets passes its own --assets.
Result Zorvan(std::vector<std::string> args) {
    return app_test::RunZorvan(std::move(args));
}

fs::path SourceAssets() {
    return fs::path(ZORVAN_SOURCE_DIR) / "assets";
}

class TempAssets {
public:
    TempAssets() { fs::create_directories(dir_ / "scenes"); }
    void Write(const std::string& rel, const std::string& text) const {
        // Lets rel name a file in a folder that does not exist yet.
        fs::create_directories((dir_ / rel).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before a test runs a command.
        std::ofstream(dir_ / rel) << text;
    }
    std::string Path() const { return dir_.string(); }

private:
    test::TempAssets folder_;  // a fresh folder: another checkout may run this test at once
    // Initialised from folder_, so it must stay declared after it: members are built in
    // declaration order.
    fs::path dir_ = folder_.Root();
};

// Two simulated seconds make 120 frames at 60 a second and 100 physics steps of 0.02 s.
TEST(CommandLineTest, RunPrintsOneSummaryLine) {
    const Result r = Zorvan({"--assets", SourceAssets().string(), "run", "demo", "--seconds", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("demo: 2.00 s simulated, 120 frames, 100 physics steps"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("state "), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

// One second at 0.01 s a frame is 100 frames, while physics keeps its 0.02 s step and so still
// takes 50.
TEST(CommandLineTest, FrameTimeChangesFramesNotPhysicsSteps) {
    const Result r = Zorvan(
        {"--assets", SourceAssets().string(), "run", "demo", "--seconds", "1", "--frame-time", "0.01"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("100 frames, 50 physics steps"), std::string::npos) << r.out;
}

TEST(CommandLineTest, BadInputExitsTwoWithOneLinePerFault) {
    TempAssets assets;
    assets.Write("scenes.json", R"(["broken", "fine"])");
    assets.Write("scenes/fine.json", R"({"nodes": []})");
    // The line breaks in this text matter: the misspelt field sits on the third line, which is the
    // 3 expected in the error below.
    assets.Write("scenes/broken.json",
                 "{\n  \"nodes\": [\n    {\"name\": \"A\", \"components\": [{\"type\": \"Spinner\", "
                 "\"DegreesPerSecon\": [0, 1, 0]}]}\n  ]\n}\n");
    const std::string root = assets.Path();

    const Result run = Zorvan({"--assets", root, "run", "broken", "--seconds", "1"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("scenes/broken.json:3:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": Spinner.DegreesPerSecon: unknown field\n"), std::string::npos) << run.err;

    const Result unknown = Zorvan({"--assets", root, "run", "nowhere"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err, "zorvan run: unknown scene 'nowhere' (scenes: broken, fine)\n");

    // The broken and the missing file both count, giving 2 of 3, so checking must carry on past
    // the first bad file.
    const Result check = Zorvan({"--assets", root, "check", root + "/scenes/broken.json",
                                 root + "/scenes/fine.json", root + "/scenes/missing.json"});
    EXPECT_EQ(check.code, 2);
    EXPECT_NE(check.err.find(root + "/scenes/missing.json: cannot read: No such file or directory\n"),
              std::string::npos)
        << check.err;
    EXPECT_NE(check.err.find("2 of 3 files have errors"), std::string::npos) << check.err;

    const Result ok = Zorvan({"--assets", root, "check", root + "/scenes/fine.json"});
    EXPECT_EQ(ok.code, 0) << ok.err;

    const Result badFlag = Zorvan({"run", "--seconds", "soon"});
    EXPECT_EQ(badFlag.code, 2);
}

// A phone for a screenshot: the safe insets and the diagonal are checked before anything runs.
TEST(CommandLineTest, ScreenshotRejectsBadScreenModels) {
    struct Case {
        std::vector<std::string> option;
        const char* message;
    };
    // The pixel density is the screen's diagonal in pixels over its diagonal in inches: 2340x1080
    // is about 2577 pixels across, and 2577 / 0.5 gives 5154.
    const Case cases[] = {
        {{"--safe-insets", "90,90,0"}, "--safe-insets must be LEFT,RIGHT,TOP,BOTTOM pixels (got '90,90,0')"},
        {{"--safe-insets", "90,-1,0,0"}, "--safe-insets must be LEFT,RIGHT,TOP,BOTTOM pixels"},
        {{"--safe-insets", "90,x,0,0"}, "--safe-insets must be LEFT,RIGHT,TOP,BOTTOM pixels"},
        {{"--diagonal", "0.5"}, "--diagonal 0.5 gives 5154 pixels per inch at 2340x1080"},
        {{"--diagonal", "-6"}, "--diagonal -6"},
    };
    for (const Case& c : cases) {
        // The output folder is not expected to exist, so exit code 2 alone could also come from a
        // failed write; the message check shows that the option was refused.
        std::vector<std::string> args = {
            "--assets", SourceAssets().string(), "screenshot", "--size", "2340x1080",
            "--out",    "/nonexistent/never.png"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        const Result r = Zorvan(args);
        EXPECT_EQ(r.code, 2) << c.option.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(CommandLineTest, ListScenesInBuildOrder) {
    TempAssets assets;
    // Deliberately not alphabetical: b must get index 0 because it comes first here.
    assets.Write("scenes.json", R"(["b", "a"])");
    assets.Write("scenes/a.json", R"({"nodes": []})");
    assets.Write("scenes/b.json", R"({"nodes": []})");
    const Result r = Zorvan({"--assets", assets.Path(), "list", "scenes"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0 b\n1 a\n");
}

// The same scene run twice in one process gives the same state, step for step; another seed does not.
TEST(DeterminismScene, DemoRunsIdenticallyTwice) {
    // Builds a new game for each call and returns ten hashes, taken at frames 0, 30 and so on up
    // to 270. The checks inside are EXPECT because ASSERT returns without a value, which a lambda
    // returning the hashes cannot do.
    auto run = [](std::optional<std::uint64_t> seed) {
        app::GameOptions options;
        options.assets = SourceAssets();
        options.seed = seed;
        app::Game game(options);
        host::Host& h = game.Host();
        EXPECT_TRUE(h.LoadSceneNow("demo"));
        std::vector<std::uint64_t> hashes;
        for (int i = 0; i < 300; ++i) {
            h.Frame(1.0f / 60.0f);
            if (i % 30 == 0) hashes.push_back(host::StateHash(h));
        }
        EXPECT_GT(h.ActiveScene().RootCount(), 4u);  // crates were spawned and are alive
        return hashes;
    };
    const auto first = run(std::nullopt);
    // Compares all ten hashes, so a difference that later vanishes is still caught.
    EXPECT_EQ(first, run(std::nullopt));
    // Looks at the last hash alone, since runs with different seeds may still agree in their early
    // frames.
    EXPECT_NE(first.back(), run(99).back());
}

}  // namespace
