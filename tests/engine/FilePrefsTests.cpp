/*
 * Runs the preference store against real files in a temporary directory that each test gets for
 * itself. Tests usually change values through one store and then open another on the same
 * directory, or read the raw text, to see what really reached the disk. Every reported error line
 * is collected in one list shared by the stores of a test, so its size also shows when nothing was
 * reported. Failures are provoked for real, with malformed text, odd file types, permissions, size
 * limits and killed processes, and forked children take what would disturb the test runner.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/FilePrefs.h"
#include "engine/prefs/PrefsJson.h"

namespace fs = std::filesystem;
using engine::FilePrefs;

namespace {

// Binary mode keeps line endings and control bytes as they are. A file that cannot be opened reads
// as an empty string, not as an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content. The stream closes on return, so a store opened next sees the full
// text. The parent directory must already exist.
void WriteText(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Directory order is unspecified, so the names are sorted to make lists comparable. Subdirectories
// are listed too, and a missing directory throws.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a forked child (for process-wide settings such as resource limits) and returns
// what it reported: empty when all its checks held.
std::string RunInChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    // The child must never return into the test runner, or the remaining tests would run twice. It
    // therefore turns exceptions into text and leaves through _exit, which skips the exit handlers
    // and buffers inherited from the parent.
    if (pid == 0) {
        ::close(channel[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        }
        // write may accept only part of the data, so the loop goes on from where it stopped.
        for (std::size_t done = 0; done < result.size();) {
            ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[512];
    // Reads until the end of the stream, which comes only once every write end is closed; that is
    // why the parent closed its own first. Reading before waitpid also matters: a child with more
    // text than the pipe holds would block, and both would wait forever.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that dies before reporting sends nothing, which would look like success, so its exit
    // status adds text to the result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (child did not exit cleanly)";
    return result;
}

class FilePrefsTest : public ::testing::Test {
protected:
    // mkdtemp writes the unique name into the array, so it has to be a modifiable buffer. `dir_`
    // is only named here and not created, because the store is expected to create it on its first
    // write.
    void SetUp() override {
        char pattern[] = "/tmp/zorvan-prefs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        dir_ = root_ / "config" / "zorvan";
    }
    // A test may leave a directory read-only, which would block the removal, so owner rights are
    // given back first. The error_code overloads keep a cleanup problem from throwing.
    void TearDown() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    // The callback points at the fixture, so the stores it is given to must not outlive the test.
    FilePrefs::ErrorReporter Collect() {
        return [this](const std::string& line) { errors_.push_back(line); };
    }
    // Uses the current `dir_`, as File and Corrupt do, so a test that changes `dir_` moves all
    // three together.
    FilePrefs Open() { return FilePrefs(dir_, Collect()); }
    fs::path File() const { return dir_ / "prefs.json"; }
    fs::path Corrupt() const { return dir_ / "prefs.json.corrupt"; }

    fs::path root_;
    fs::path dir_;
    std::vector<std::string> errors_;
};

TEST_F(FilePrefsTest, ChangesAreOnDiskAtOnceAndReadByTheNextInstance) {
    FilePrefs first = Open();
    first.SetInt("volume", 7);
    first.SetInt("volume", 8);
    first.SetInt("lowest", INT_MIN);
    first.SetInt("highest", INT_MAX);
    // A stored zero equals the usual default, so only HasKey can tell it from a missing key
    // further down.
    first.SetInt("zero", 0);
    first.SetInt("gone", 1);
    first.DeleteKey("gone");
    EXPECT_TRUE(fs::is_directory(dir_));

    // No Save(): the first instance is still alive, so this reads what each change wrote.
    FilePrefs second = Open();
    EXPECT_EQ(second.GetInt("volume"), 8);
    EXPECT_EQ(second.GetInt("lowest"), INT_MIN);
    EXPECT_EQ(second.GetInt("highest"), INT_MAX);
    EXPECT_TRUE(second.HasKey("zero"));
    EXPECT_FALSE(second.HasKey("gone"));
    EXPECT_EQ(second.GetInt("gone", -5), -5);

    second.DeleteAll();
    FilePrefs third = Open();
    EXPECT_FALSE(third.HasKey("volume"));
    EXPECT_FALSE(third.HasKey("zero"));
    EXPECT_EQ(errors_, std::vector<std::string>{});
    // The directory holds the one file and nothing else, so no temporary file is left after the
    // many writes.
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"prefs.json"});
}

TEST_F(FilePrefsTest, BatchedChangesLandTogether) {
    FilePrefs prefs = Open();
    prefs.SetInt("width", 800);
    {
        // While this object lives, changes stay in memory. Its destruction at the end of the block
        // writes them in one go, so the block's extent matters.
        auto batch = prefs.BatchWrites();
        prefs.SetInt("width", 1920);
        prefs.SetInt("height", 1080);
        prefs.DeleteKey("missing");
        // A second store sees only the disk: still 800 and no height, although the first store
        // already holds the new values.
        EXPECT_EQ(Open().GetInt("width"), 800);
        EXPECT_FALSE(Open().HasKey("height"));
    }
    FilePrefs reread = Open();
    EXPECT_EQ(reread.GetInt("width"), 1920);
    EXPECT_EQ(reread.GetInt("height"), 1080);
    EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(FilePrefsTest, KeysNeedingEscapesRoundTrip) {
    // The key with a zero byte is built with its length of 6, since a plain literal would end at
    // "nul". The last key is a backslash followed by u0041 as ordinary text, not an escape.
    const std::vector<std::string> keys = {
        "quote\"d",     "back\\slash", "slash/", "new\nline\r",         "tab\t", {"nul\0in", 6},
        "\x01\x1f\x7f", "Ünïcødé",     "🚗 car",  "line\u2028separator", "",      " ",
        "{\"a\": 1}",   "\\u0041",
    };
    {
        FilePrefs prefs = Open();
        for (std::size_t i = 0; i < keys.size(); ++i)
            prefs.SetInt(keys[i], static_cast<int>(i) + 100);
    }
    FilePrefs reread = Open();
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(reread.GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key " << i;
    // Neither shortened nor decoded: the zero byte must not cut the key to "nul", and the literal
    // backslash text must not come back as "A".
    EXPECT_FALSE(reread.HasKey("nul"));
    EXPECT_FALSE(reread.HasKey("A"));
    EXPECT_EQ(errors_, std::vector<std::string>{});

    // Readable: text stays as it is, only what JSON requires is escaped.
    std::string text = ReadText(File());
    // Values are the list index plus 100, so the ninth key, at index 8, is stored as 108.
    EXPECT_NE(text.find("\"🚗 car\": 108"), std::string::npos) << text;
    EXPECT_NE(text.find("\"quote\\\"d\": 100"), std::string::npos) << text;
    EXPECT_NE(text.find("\"nul\\u0000in\": 105"), std::string::npos) << text;
}

// JSON text must be valid UTF-8, so such a key cannot be written. It works in memory, is reported
// once however often it is set, and does not stop the other keys from being saved.
TEST_F(FilePrefsTest, AKeyThatIsNotUtf8IsKeptForThisRunOnly) {
    const std::string bad = "bad\xff";
    {
        FilePrefs prefs = Open();
        prefs.SetInt("good", 1);
        prefs.SetInt(bad, 2);
        prefs.SetInt(bad, 3);
        EXPECT_EQ(prefs.GetInt(bad), 3);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("\"bad\\xff\" is not valid UTF-8"), std::string::npos) << errors_[0];
    }
    FilePrefs reread = Open();
    // Still the one error from before: opening the file again adds none, so what was written
    // parses.
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(reread.GetInt("good"), 1);
    EXPECT_FALSE(reread.HasKey(bad));
}

// Calls the parser directly, without files. The cases cover free whitespace, -0 read as 0, both
// ends of the int range, hex digits in either case, and a surrogate pair that becomes one
// character.
TEST_F(FilePrefsTest, AcceptsWhatJsonAllowsWithinAFlatObjectOfIntegers) {
    struct Case {
        std::string text;
        engine::PrefsValues values;
    };
    const std::vector<Case> cases = {
        {"{}", {}},
        {" \t\r\n{ \n}\n\n", {}},
        {R"({"a":1,"b":-2})", {{"a", 1}, {"b", -2}}},
        {"{\n  \"caf\\u00e9\" : -0 ,\n \"\\ud83d\\ude97\":2147483647,\"\\/\\b\\f\\n\\r\\t\\\"\\\\\": "
         "-2147483648}",
         {{"café", 0}, {"🚗", INT_MAX}, {"/\b\f\n\r\t\"\\", INT_MIN}}},
        {"{\"\\u0000\": 5, \"\\u00C9\\u00e9\": 6}", {{std::string(1, '\0'), 5}, {"Éé", 6}}},
    };
    for (const Case& c : cases) {
        engine::PrefsValues values;
        auto error = engine::ParsePrefsJson(c.text, values);
        // The streamed text is evaluated only if the check fails, and then `error` holds a value,
        // so reading through it here is valid.
        EXPECT_FALSE(error) << c.text << "\n -> " << error->line << ":" << error->column << ": "
                            << error->message;
        EXPECT_EQ(values, c.values) << c.text;
    }
}

TEST_F(FilePrefsTest, ABrokenFileIsKeptAsideAndTheStoreStartsFromDefaults) {
    struct Case {
        std::string text;
        std::string fault;  // line:column: message
    };
    // Lines and columns count from 1. In the first case the brace is column 1, the quoted name
    // fills 2 to 9, the colon is 10 and the space 11, so the value starts at 12. A duplicate is
    // reported at the second key, column 10. Bad escapes point to the start of the string, while
    // bad characters point inside it.
    const std::vector<Case> cases = {
        {R"({"volume": 0.5})", "1:12: expected integer"},
        {R"({"a": 1, "b": 1e3})", "1:15: expected integer"},
        {R"({"a": 01})", "1:7: expected integer"},
        {R"({"a": "1"})", "1:7: expected integer"},
        {R"({"a": true})", "1:7: expected integer"},
        {R"({"a": {}})", "1:7: expected integer"},
        {R"({"a": -})", "1:7: expected integer"},
        {R"({"a": 2147483648})", "1:7: integer out of range"},
        {R"({"a": -2147483649})", "1:7: integer out of range"},
        {R"({"a": 99999999999999999999999999})", "1:7: integer out of range"},
        {R"({"a": 1,})", "1:9: Missing '}' or object member name"},
        {R"({a: 1})", "1:2: Missing '}' or object member name"},
        {R"({"a": 1, "a": 2})", "1:10: Duplicate key: 'a'"},
        {R"({"a" 1})", "1:6: Missing ':' after object member name"},
        {R"({"a": 1 "b": 2})", "1:9: Missing ',' or '}' in object declaration"},
        {"{\"a\": 1 // note\n}", "1:9: comments are not allowed"},
        {R"({"a": 1)", "1:8: Missing ',' or '}' in object declaration"},
        {R"({"a)", "1:2: Missing '}' or object member name"},
        {R"([1])", "1:1: expected '{'"},
        {"", "1:1: Syntax error: value, object or array expected."},
        {"\xef\xbb\xbf{}", "1:1: Syntax error: value, object or array expected."},
        {R"({"a": 1} x)", "1:10: Extra non-whitespace after JSON value."},
        {R"({"a": 1}{})", "1:9: Extra non-whitespace after JSON value."},
        {R"({"a\q": 1})", "1:2: Bad escape sequence in string"},
        {R"({"\u12g4": 1})", "1:2: Bad unicode escape sequence in string: hexadecimal digit expected."},
        {R"({"\ud800": 1})", "1:2: additional six characters expected to parse unicode surrogate pair."},
        {R"({"\ud800\u0041": 1})", "1:3: unpaired surrogate"},
        {R"({"\udc00": 1})", "1:3: unpaired surrogate"},
        {"{\"a\nb\": 1}", "1:4: control character in string"},
        {"{\"\xff\": 1}", "1:3: invalid UTF-8"},
        {"{\"\xc0\xaf\": 1}", "1:3: invalid UTF-8"},      // overlong '/'
        {"{\"\xed\xa0\x80\": 1}", "1:3: invalid UTF-8"},  // encoded surrogate
        {"{\"caf\xc3\": 1}", "1:6: invalid UTF-8"},       // cut short
        {"{\n  \"a\": 1,\n  \"b\": x\n}", "3:8: Syntax error: value, object or array expected."},
        {"{\"a\": " + std::string(2000, '[') + std::string(2000, ']') + "}", "1:1: nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts from a new directory with just the broken file and an older one set
        // aside, so no case can lean on the last. The older file must give way to the new one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        WriteText(File(), c.text);
        WriteText(Corrupt(), "an older broken file");
        errors_.clear();

        FilePrefs prefs = Open();
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0], File().string() + ":" + c.fault +
                                  "; kept aside as prefs.json.corrupt, starting with defaults");
        // In some cases "a" is valid and comes before the fault, as in the one where "b" is 1e3.
        // It must not survive from a half-finished parse.
        EXPECT_FALSE(prefs.HasKey("a"));  // nothing half-read survives
        EXPECT_EQ(ReadText(Corrupt()), c.text);
        // The file was moved, not copied, so the next change can write a new one in its place.
        EXPECT_FALSE(fs::exists(File()));

        prefs.SetInt("a", 5);
        EXPECT_EQ(Open().GetInt("a"), 5);
        EXPECT_EQ(errors_.size(), 1u);
    }
}

// The fallback does not depend on the content being readable. Even a directory is renamed as it
// is, which frees the name for the file written by SetInt below.
TEST_F(FilePrefsTest, AnUnreadableFileIsKeptAsideToo) {
    fs::create_directories(File());  // reading a directory fails, even for root
    FilePrefs prefs = Open();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0],
              File().string() +
                  ": cannot read (Is a directory); kept aside as prefs.json.corrupt, starting with "
                  "defaults");
    EXPECT_TRUE(fs::is_directory(Corrupt()));
    prefs.SetInt("a", 1);
    EXPECT_EQ(Open().GetInt("a"), 1);
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(FilePrefsTest, APipeInPlaceOfTheFileIsKeptAsideWithoutWaiting) {
    fs::create_directories(dir_);
    ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);  // opening it for reading would block
    FilePrefs prefs = Open();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0],
              File().string() +
                  ": cannot read (not a regular file); kept aside as prefs.json.corrupt, starting "
                  "with defaults");
    // The pipe itself was renamed; nothing was read from it or copied.
    EXPECT_TRUE(fs::is_fifo(Corrupt()));
}

TEST_F(FilePrefsTest, AnUnwritableDirectoryIsReportedOnceAndValuesStayInMemory) {
    // An ordinary file as a path component makes creating the directory fail for every user, root
    // included.
    WriteText(root_ / "blocker", "a file where the directory should be");
    dir_ = root_ / "blocker" / "zorvan";
    FilePrefs prefs = Open();
    // Opening reports nothing, because a file that does not exist simply means defaults. The fault
    // appears with the first write.
    EXPECT_EQ(errors_, std::vector<std::string>{});
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.DeleteKey("a");
    prefs.Save();
    // Three changes and an explicit Save all fail, yet only the first failure is reported, so a
    // lasting fault does not flood the log.
    ASSERT_EQ(errors_.size(), 1u);
    // rfind with position 0 can only match at the very start, so this checks the beginning of the
    // line and leaves the system's wording open.
    EXPECT_EQ(errors_[0].rfind(File().string() + ": cannot save preferences (create directory", 0), 0u)
        << errors_[0];
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetInt("b"), 2);

    if (::geteuid() != 0) {  // permissions do not stop root
        dir_ = root_ / "readonly";
        fs::create_directories(dir_);
        Open().SetInt("kept", 1);
        const std::string before = ReadText(File());
        // 0555 allows listing and reading but not creating or renaming entries. The existing value
        // can therefore still be loaded, while a save cannot succeed.
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
        errors_.clear();
        FilePrefs locked = Open();
        locked.SetInt("kept", 2);
        locked.SetInt("new", 3);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("Permission denied"), std::string::npos) << errors_[0];
        // The file keeps its old bytes while memory already holds the new value 2.
        EXPECT_EQ(ReadText(File()), before);
        EXPECT_EQ(locked.GetInt("kept"), 2);
    }
}

TEST_F(FilePrefsTest, AFailedWriteLeavesTheOldFileAndTheNextSaveRecovers) {
    Open().SetInt("kept", 1);
    const std::string before = ReadText(File());

    // A file size limit makes write() fail part way through, like a full disk, even for root.
    std::string failure = RunInChild([&]() -> std::string {
        std::vector<std::string> errors;
        FilePrefs prefs(dir_, [&](const std::string& line) { errors.push_back(line); });
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit normal{};
        ::getrlimit(RLIMIT_FSIZE, &normal);
        // By default SIGXFSZ ends the process; ignored as above, it lets write fail with an error
        // instead. Only the soft limit is lowered, since an ordinary user could not raise a
        // lowered hard limit again.
        rlimit small = normal;
        small.rlim_cur = 64;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return "setrlimit failed";
        {
            // One hundred entries need far more than 64 bytes, and the batch makes them a single
            // write that fails.
            auto batch = prefs.BatchWrites();
            for (int i = 0; i < 100; ++i)
                prefs.SetInt("key" + std::to_string(i), i);
        }
        prefs.SetInt("key0", 42);
        prefs.Save();
        // The batch, the next change and the Save all fail under the limit, but only one line is
        // expected for this run of failures.
        if (errors.size() != 1) return "expected one error, got " + std::to_string(errors.size());
        if (errors[0].find("cannot save preferences (write ") == std::string::npos ||
            errors[0].find("File too large") == std::string::npos)
            return "unexpected error line: " + errors[0];
        if (ReadText(File()) != before) return "the old file was changed";
        if (Listing(dir_) != std::vector<std::string>{"prefs.json"}) return "temporary file left behind";
        if (prefs.GetInt("key0") != 42 || prefs.GetInt("key99") != 99) return "values lost from memory";

        ::setrlimit(RLIMIT_FSIZE, &normal);
        // Nothing has changed since the last failed attempt, so this works only if the store
        // remembers that it still has unsaved values.
        prefs.Save();
        FilePrefs reread(dir_, [&](const std::string& line) { errors.push_back(line); });
        if (reread.GetInt("key0") != 42 || reread.GetInt("key99") != 99 || reread.GetInt("kept") != 1)
            return "the retried save did not store the values";
        if (errors.size() != 1) return "recovery reported: " + errors.back();
        return "";
    });
    EXPECT_EQ(failure, "");
}

TEST_F(FilePrefsTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    // Every write changes all keys to one generation, so a torn file would show mixed values;
    // a large file makes each write slow enough for the kill to land inside it.
    std::vector<std::string> keys;
    for (int i = 0; i < 2000; ++i)
        keys.push_back("setting." + std::to_string(i));
    // The kill moment is random, so the seed goes into the trace and a failing run shows which
    // delays were drawn.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);

    int previous = 0;
    // All rounds share one directory, so each writer carries on from the file that the killed one
    // before it left.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            try {
                FilePrefs prefs(dir_, [](const std::string&) {});
                // Starts from the stored generation, or 0 on the first round, so each completed
                // write has a higher number than any earlier round left on disk.
                int generation = prefs.GetInt(keys[0]);
                // Loops until killed. `told` is false only in the first pass, so the parent gets
                // its one byte after a whole write has finished.
                for (bool told = false;; told = true) {
                    ++generation;
                    {
                        auto batch = prefs.BatchWrites();
                        for (const std::string& key : keys)
                            prefs.SetInt(key, generation);
                    }
                    if (!told) {
                        char byte = 1;
                        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
                        ::close(ready[1]);
                    }
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until that byte arrives. If the writer dies first, the pipe closes and read
        // returns 0 instead of hanging.
        ssize_t told = ::read(ready[0], &byte, 1);  // the first write of this round is done
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMicroseconds(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Checked only after waitpid, so a failing assertion leaves no child behind.
        ASSERT_EQ(told, 1) << "the writer ended before its first write";
        // Death by SIGKILL shows that the writer was still running when it was stopped. An exit
        // with 2 or 3 would mean it had failed by itself.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        errors_.clear();
        FilePrefs prefs = Open();
        ASSERT_EQ(errors_, std::vector<std::string>{});
        const int generation = prefs.GetInt(keys[0], -1);
        // Holds because each round waited for at least one finished write before the kill.
        EXPECT_GT(generation, previous);
        int torn = 0;
        // A missing key reads as -1 and so counts as torn too, like a value from another
        // generation.
        for (const std::string& key : keys)
            torn += prefs.GetInt(key, -1) != generation;
        ASSERT_EQ(torn, 0) << "generation " << generation;
        previous = generation;
        // The killed writer's temporary file, if any, went when the store opened.
        EXPECT_EQ(Listing(dir_), std::vector<std::string>{"prefs.json"});
    }
}

TEST_F(FilePrefsTest, TheDefaultDirectoryFollowsXdgConfigHomeThenHome) {
    // Remembers a variable and puts it back when the test ends, even after a failed check. An
    // unset variable is kept apart from an empty one, so it is unset again and not set to "".
    struct SavedEnv {
        std::string name;
        std::optional<std::string> value;
        explicit SavedEnv(std::string n) : name(std::move(n)) {
            // The text is copied at once, because the pointer from getenv may stop being valid
            // after a later setenv.
            if (const char* v = std::getenv(name.c_str())) value = v;
        }
        ~SavedEnv() {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    } savedXdg("XDG_CONFIG_HOME"), savedHome("HOME");

    ::setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    EXPECT_EQ(FilePrefs::DefaultDirectory(), root_ / "xdg" / "zorvan");
    {
        // Without a directory argument the store uses the default one, here inside the temporary
        // root, so the user's own settings are not touched.
        FilePrefs prefs(Collect());
        prefs.SetInt("a", 1);
        EXPECT_EQ(prefs.FilePath(), root_ / "xdg" / "zorvan" / "prefs.json");
    }
    EXPECT_TRUE(fs::exists(root_ / "xdg" / "zorvan" / "prefs.json"));

    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // ignored, as the XDG rules say
    // A relative path gives the same result as an unset variable: the .config directory under
    // HOME.
    EXPECT_EQ(FilePrefs::DefaultDirectory(), root_ / "home" / ".config" / "zorvan");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FilePrefs::DefaultDirectory(), root_ / "home" / ".config" / "zorvan");
    EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
