// Bad input from the command line and the files it names: every case is a located message and
// exit 2, nothing written, no crash and no wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/RunZorvan.h"

namespace {

namespace fs = std::filesystem;
using app_test::Result;

// The tests read the shipped assets from the source tree, so a test that has to break one first
// takes a copy with TempDir::CopyAssets().
fs::path SourceAssets() {
    return fs::path(ZORVAN_SOURCE_DIR) / "assets";
}

// Puts "--assets <folder>" in front of the given arguments, ahead of the command name, and returns
// what the run left: exit code, standard output and standard error. Tests with altered assets pass
// their own folder.
Result Zorvan(std::vector<std::string> args, const fs::path& assets = SourceAssets()) {
    args.insert(args.begin(), {"--assets", assets.string()});
    return app_test::RunZorvan(std::move(args));
}

// A folder of the test's own, optionally holding a copy of the shipped assets.
class TempDir {
public:
    // The process id and the test name keep test processes that run side by side apart. Two
    // TempDirs alive in the same test would share one folder, and the second would empty it. The
    // remove_all clears what an earlier process with the same id may have left.
    TempDir() {
        dir_ = fs::temp_directory_path() / ("zorvan-bad-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~TempDir() { fs::remove_all(dir_); }
    // An empty name gives the folder itself. Joining an empty name would add a trailing slash, and
    // the expected messages compare paths as text.
    fs::path Path(const std::string& name = {}) const { return name.empty() ? dir_ : dir_ / name; }
    // Creates missing parent folders first, so callers can name nested files directly. The stream
    // is a temporary that closes at the end of its statement, so the text is on disk before the
    // path is returned.
    fs::path Write(const std::string& name, const std::string& text) const {
        fs::create_directories(Path(name).parent_path());
        std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
        return Path(name);
    }
    fs::path CopyAssets() const {
        fs::copy(SourceAssets(), Path("assets"), fs::copy_options::recursive);
        return Path("assets");
    }
    // Lists folders as well as files, relative to the root, so a stray temporary or a newly
    // created folder shows up. Directory iteration has no fixed order, hence the sort before
    // comparing.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            names.push_back(fs::relative(e.path(), dir_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path dir_;
};

// Reads in binary, so the text compares byte for byte with what Write() stored. An empty file
// gives an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BadInputTest, TracksAndFilesThatAreNotRegularOrTooLargeAreRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.Path("fifo.json").string();
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here. The type
    // of the file must therefore be found out before it is opened in the plain way, or the test
    // would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string huge = dir.Path("huge.json").string();
    {
        std::ofstream(huge) << "[";
        // 64 << 20 is 67108864 bytes; one more is the smallest size over the limit.
        fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);  // sparse: no disk used
    }
    const std::string csv = dir.Path("t.csv").string();
    const std::string notRegular = ": cannot read: not a regular file\n";
    const std::string tooLarge = ": cannot read: larger than the 64 MB limit for input files\n";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // /dev/zero never ends, so reading it to the end would not return. The --drive cases also name
    // a telemetry file, to show that a refused input leaves no output behind. The check case names
    // two bad files and expects both reported, in argument order.
    const std::vector<Case> cases = {
        {{"run", "--seconds", "1", "--input", "/dev/zero"}, "/dev/zero" + notRegular},
        {{"run", "--seconds", "1", "--input", fifo}, fifo + notRegular},
        {{"run", "--seconds", "1", "--input", huge}, huge + tooLarge},
        {{"run", "proving_ground", "--car", "sedan", "--seconds", "1", "--telemetry", csv, "--drive",
          "/dev/zero"},
         "/dev/zero" + notRegular},
        {{"run", "proving_ground", "--car", "sedan", "--seconds", "1", "--telemetry", csv, "--drive", fifo},
         fifo + notRegular},
        {{"run", "proving_ground", "--car", "sedan", "--seconds", "1", "--telemetry", csv, "--drive", huge},
         huge + tooLarge},
        {{"check", "/dev/zero", fifo}, "/dev/zero" + notRegular + fifo + notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = Zorvan(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        // Only the start of the error text is compared, so further lines may follow, but nothing
        // may come before the message.
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
        EXPECT_FALSE(fs::exists(csv));
    }
}

TEST(BadInputTest, RunLengthsThatCannotBeSteppedAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string seconds = "zorvan run: --seconds must be from 0 to 1000000";
    const std::string frame = "zorvan run: --frame-time must be from 0.0001 to 1 s";
    // nan is neither below 0 nor above 1000000, so two plain out-of-range comparisons would let it
    // through. 1e19 seconds is finite, but its step count would not fit in 64 bits. The last case
    // repeats inf with a car, where the run is set up differently.
    const std::vector<Case> cases = {
        {{"--seconds", "inf"}, seconds},     {{"--seconds", "1e19"}, seconds},
        {{"--seconds", "nan"}, seconds},     {{"--seconds", "-1"}, seconds},
        {{"--frame-time", "1e-300"}, frame}, {{"--frame-time", "0"}, frame},
        {{"--frame-time", "inf"}, frame},    {{"--car", "sedan", "--seconds", "inf"}, seconds},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"run", "proving_ground"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The last two arguments are the option under test and its value, also in the case that
        // starts with --car.
        SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
        const Result r = Zorvan(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
    }
}

TEST(BadInputTest, StepCountsAreExactThoughStepTimesAreFloats) {
    // 0.02f is really about 0.01999999955, so 120 / 0.02f comes to about 6000.0001. Plain rounding
    // up would give 6001 steps, while rounding to nearest or down could drop a real part step. The
    // tiny excess has to be ignored and a true fraction, such as 0.03 / 0.02 = 1.5, still rounded
    // up.
    EXPECT_EQ(app::WholeSteps(120, 0.02f), 6000);
    EXPECT_EQ(app::WholeSteps(120, 0.02), 6000);
    EXPECT_EQ(app::WholeSteps(1, 1.0 / 60.0), 60);
    EXPECT_EQ(app::WholeSteps(0.5, 0.02f), 25);
    EXPECT_EQ(app::WholeSteps(0.03, 0.02), 2);  // a part step still runs
    EXPECT_EQ(app::WholeSteps(0, 0.02), 0);

    const Result r = Zorvan({"run", "proving_ground", "--car", "sedan", "--seconds", "120"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The same count seen from outside: the run must report 6000 steps and exactly 120.00 s, with
    // no extra step.
    EXPECT_NE(r.out.find("120.00 s simulated, 6000 physics steps"), std::string::npos) << r.out;
}

TEST(BadInputTest, ATelemetryFileThatCannotBeWrittenExitsTwoAndLeavesNothing) {
    TempDir dir;
    dir.Write("blocker", "a file where a folder should be");
    struct Case {
        std::string out;
        std::string message;
    };
    // Each case fails with a different system error. /dev/full opens normally and fails only when
    // data is written, so checking the open alone would miss it. The blocker case uses a regular
    // file as if it were a folder.
    const std::vector<Case> cases = {
        {"/dev/full", "zorvan run: cannot write /dev/full: No space left on device\n"},
        {dir.Path("missing/t.csv").string(),
         "zorvan run: cannot write " + dir.Path("missing/t.csv").string() + ": No such file or directory\n"},
        {dir.Path("blocker/t.csv").string(),
         "zorvan run: cannot write " + dir.Path("blocker/t.csv").string() + ": Not a directory\n"},
        {dir.Path().string(), "zorvan run: cannot write " + dir.Path().string() + ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const Result r =
            Zorvan({"run", "proving_ground", "--car", "sedan", "--seconds", "1", "--telemetry", c.out});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Neither the missing folder nor a temporary file may have been created; only the blocker
        // written above remains.
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"blocker"});
    }

    // A good run replaces an old file whole and leaves no temporary beside it.
    const fs::path csv = dir.Write("t.csv", "old");
    const Result ok =
        Zorvan({"run", "proving_ground", "--car", "sedan", "--seconds", "1", "--telemetry", csv.string()});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"blocker", "t.csv"}));
    const std::string rows = ReadText(csv);
    // One second at 0.02 s per step is 50 rows, plus the header: 51 line ends, so the last row
    // must end in a newline too.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 51);  // the header, 50 steps
}

// Files read after the scene loaded: reported each with its place, the run carries on, and the
// exit status says something failed.
TEST(BadInputTest, AFileThatFailsToLoadDuringARunMakesItExitTwo) {
    struct Case {
        std::string file;  // under assets/, made unreadable as JSON
        std::string scene;
    };
    const std::vector<Case> cases = {
        {"templates/player.json", "proving_ground"},
        {"Settings.json", "proving_ground"},
        {"templates/demo_crate.json", "demo"},  // spawned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const fs::path assets = dir.CopyAssets();
        std::string text = ReadText(assets / c.file);
        // Puts a key with no colon after the first brace, which is a syntax error whatever the
        // rest of the file holds.
        text.insert(text.find('{') + 1, "\"broken\" ");
        dir.Write("assets/" + c.file, text);
        // The crate case passes only if its template is read within this half second.
        const Result r = Zorvan({"run", c.scene, "--seconds", "0.5"}, assets);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find((assets / c.file).string() + ":"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("0.50 s simulated"), std::string::npos) << r.out;  // it ran all the same
    }

    // The shipped scenes load every file they reach without a fault.
    for (const char* scene : {"proving_ground", "demo"}) {
        const Result r = Zorvan({"run", scene, "--seconds", "2"});
        EXPECT_EQ(r.code, 0) << scene << "\n" << r.err;
        EXPECT_EQ(r.err.find(".json:"), std::string::npos) << r.err;
    }
}

TEST(BadInputTest, ACorruptPrefsFileIsSetAsideWithOneWarningAndTheGameStarts) {
    TempDir dir;
    // The texts are an unclosed object, an empty file, well-formed JSON that is still refused as
    // prefs, and 3000 unclosed arrays, which try deep nesting.
    for (const std::string& text :
         std::vector<std::string>{"{broken", "", "{\"a\": 0.5}", std::string(3000, '[')}) {
        SCOPED_TRACE(text.substr(0, 20));
        // Each round starts without the prefs.json.corrupt of the round before, so the copy
        // compared below is this round's own.
        fs::remove_all(dir.Path("prefs"));
        dir.Write("prefs/prefs.json", text);
        const Result r = Zorvan({"--prefs", dir.Path("prefs").string(), "run", "demo", "--seconds", "1"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("demo: 1.00 s simulated"), std::string::npos);
        // rfind with position 0 matches only at the start, so the warning must be the first thing
        // printed. The newline count below then shows it is also the only line.
        EXPECT_EQ(r.err.rfind("warning: " + dir.Path("prefs/prefs.json").string() + ":", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("; kept aside as prefs.json.corrupt, starting with defaults\n"),
                  std::string::npos);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(ReadText(dir.Path("prefs/prefs.json.corrupt")), text);
    }
}

TEST(BadInputTest, ASpawnerThatSpawnsItselfStopsWithAnError) {
    TempDir dir;
    const fs::path assets = dir.Path("assets");
    dir.Write("assets/scenes.json", R"(["loop"])");
    // Each instance carries a spawner for the same template, so the count multiplies. The interval
    // is one 0.02 s step, and a lifetime of 1000 s outlasts the 20 s run, so no instance expires
    // to make room.
    dir.Write("assets/templates/loop.json",
              R"({"name": "loop", "components": [{"type": "Spawner", "Template": "loop", "Interval": 0.02,
                  "Lifetime": 1000, "Radius": 1}]})");
    dir.Write("assets/scenes/loop.json", R"({"nodes": [{"template": "loop"}]})");
    const Result r = Zorvan({"run", "loop", "--seconds", "20"}, assets);
    // Reaching the limit is reported but does not fail the run: it simulates all 20 s and exits 0.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("loop: 20.00 s simulated"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("[loop] Spawner: 'loop' is spawned 4 generations deep"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("spawned instances are alive, the most a scene may hold; spawning stops here"),
              std::string::npos)
        << r.err;
}

// A suite name of its own lets a test filter pick or leave out the test that needs OpenGL.
class BadOutputRender : public ::testing::Test {};

TEST_F(BadOutputRender, AScreenshotThatCannotBeWrittenExitsTwoAndLeavesNothing) {
    TempDir dir;
    struct Case {
        std::string out;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"/dev/full", "zorvan screenshot: cannot write /dev/full: No space left on device\n"},
        {dir.Path("missing/s.png").string(), "zorvan screenshot: cannot write " +
                                                 dir.Path("missing/s.png").string() +
                                                 ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const Result r = Zorvan({"screenshot", "demo", "--size", "64x48", "--out", c.out});
        // Must come before the exit code is checked, as a machine without OpenGL cannot draw at
        // all. GTEST_SKIP returns from the whole test, so the material part below is skipped as
        // well.
        if (r.err.find("no OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{});
    }

    // A material that fails to load: reported, and the picture is not written.
    const fs::path assets = dir.CopyAssets();
    dir.Write("assets/materials/pg_asphalt.json", "{\"broken\" }");
    const fs::path png = dir.Path("s.png");
    const Result r =
        Zorvan({"screenshot", "proving_ground", "--size", "64x48", "--out", png.string()}, assets);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find((assets / "materials/pg_asphalt.json").string() + ":1:"), std::string::npos)
        << r.err;
    // This path can be written to, so only the failed material explains the absent picture.
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
