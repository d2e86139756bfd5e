// Hostile and careless data in the shipped assets: every fault is one located line and exit 2,
// `check` refuses what `run` refuses, nothing escapes the assets folder, nothing crashes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/RunZorvan.h"

namespace {

namespace fs = std::filesystem;

using app_test::Result;

// Binary mode keeps the bytes as they are on disk, so offsets found in the text match the
// positions the reader reports. A missing file reads as empty.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "line:column" of a byte offset.
std::string WhereAt(const std::string& text, std::size_t at) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// "line:column" of the first `needle` in `text`.
std::string Where(const std::string& text, const std::string& needle) {
    // If the needle is absent, find gives npos and the result is the position of the end of the
    // text.
    return WhereAt(text, text.find(needle));
}

// A copy of the shipped assets to break.
class Assets {
public:
    Assets() {
        // The process id separates test processes running at once and the counter separates copies
        // within one process. Removing the folder first clears anything left by an earlier process
        // that had the same id.
        root_ = fs::temp_directory_path() /
                ("zorvan-bad-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        fs::remove_all(root_);
        fs::copy(fs::path(ZORVAN_SOURCE_DIR) / "assets", root_, fs::copy_options::recursive);
    }
    ~Assets() { fs::remove_all(root_); }
    // Not copyable: the destructor removes the folder, so the first of two copies to go would take
    // it from the other.
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    std::string Path(const std::string& rel) const { return (root_ / rel).string(); }
    std::string Root() const { return root_.string(); }
    std::string Text(const std::string& rel) const { return Read(root_ / rel); }
    // Creates parent folders as needed and replaces the whole file. The temporary stream closes at
    // the end of its statement, so the contents are on disk before a command reads them. The
    // method is const because it changes the folder, not the object.
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    // Replaces the first `from` (which must be there) by `to`; returns the new text.
    std::string Replace(const std::string& rel, const std::string& from, const std::string& to) const {
        std::string text = Text(rel);
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from << " not in " << rel;
        // Calling replace at npos would throw; with this check a missing text is reported as a
        // failed expectation and the test goes on with the file unchanged.
        if (at != std::string::npos) text.replace(at, from.size(), to);
        Write(rel, text);
        return text;
    }
    // Replaces the bracketed value that follows `key` ("\"Wheels\": [") up to its matching bracket.
    std::string ReplaceValue(const std::string& rel, const std::string& key, const std::string& to) const {
        std::string text = Text(rel);
        const std::size_t at = text.find(key);
        EXPECT_NE(at, std::string::npos) << key << " not in " << rel;
        if (at == std::string::npos) return text;
        // The key must end with the opening bracket itself, so its last character is where the
        // value starts.
        const std::size_t open = at + key.size() - 1;
        std::size_t close = open;
        // Counts both kinds of bracket in one depth and stops where it returns to 0. For [[1], 2]
        // the depth goes 1, 2, 1, 0 and close ends on the last bracket. Brackets inside strings
        // are counted too, so the value must not hold unbalanced ones there.
        for (int depth = 0; close < text.size(); ++close) {
            if (text[close] == '[' || text[close] == '{') ++depth;
            if ((text[close] == ']' || text[close] == '}') && --depth == 0) break;
        }
        // The length takes in both brackets, so the replacement has to bring its own, as "[]"
        // does.
        text.replace(open, close + 1 - open, to);
        Write(rel, text);
        return text;
    }

private:
    // Shared by all instances, so two copies alive in the same test get different folders.
    static inline int count_ = 0;
    fs::path root_;
};

// Points the command at the broken copy instead of the shipped folder; the option goes in front of
// the subcommand.
Result Zorvan(const Assets& assets, std::vector<std::string> args) {
    args.insert(args.begin(), {"--assets", assets.Root()});
    return app_test::RunZorvan(std::move(args));
}

// The run failed on bad data: exit 2, the expected line among the errors, every line printed once,
// no control character (other than the line ends) reaching the terminal.
void ExpectRefused(const Result& r, const std::string& line, const std::string& what) {
    EXPECT_EQ(r.code, 2) << what << "\n" << r.err;
    EXPECT_NE(r.err.find(line), std::string::npos) << what << ": wanted\n  " << line << "\ngot\n" << r.err;
    // The first and the last match are at the same place just when the line appears once.
    EXPECT_EQ(r.err.find(line), r.err.rfind(line)) << what << ": printed twice\n" << r.err;
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would
    // otherwise be negative and count as control characters.
    for (char c : r.err)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << what << ": raw control character";
}

// Opens and then closes that many arrays, so Deep(2) is "[[]]": valid JSON whose only fault can be
// its depth or its type.
std::string Deep(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

// Feeds the same nested text to each command that reads a given file, so that a reader without the
// depth limit, or one that reports it without a position, shows up.
TEST(BadDataScene, DeepNestingIsALocatedErrorForEveryReader) {
    // The text is one line of 1001 opening brackets, so the column equals the depth: column 513 is
    // the first level past the 512 allowed.
    const std::string deep = Deep(1001);
    const std::string tooDeep = ":1:513: nested too deeply";
    struct Case {
        std::string file;
        std::vector<std::string> command;
    };
    const std::vector<Case> cases = {
        {"scenes.json", {"list", "scenes"}},
        {"scenes.json", {"check", "@"}},
        {"input.json", {"list", "scenes"}},
        {"input.json", {"run", "--seconds", "0.1"}},
        {"input.json", {"check", "@"}},
        {"Settings.json", {"run", "proving_ground", "--seconds", "0.1"}},  // the menu reads no settings
        {"Settings.json", {"check", "@"}},
        {"scenes/demo.json", {"run", "demo", "--seconds", "0.1"}},
        {"scenes/demo.json", {"check", "@"}},
        {"templates/sedan.json", {"run", "--car", "sedan", "--seconds", "0.1"}},
        {"templates/sedan.json", {"check", "@"}},
        {"materials/car_glass.json", {"check", "@"}},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so a file broken by an earlier one cannot cause the refusal.
        Assets assets;
        assets.Write(c.file, deep);
        std::vector<std::string> command = c.command;
        // "@" stands for the path of the broken file, which is not known until the copy exists.
        for (auto& a : command)
            if (a == "@") a = assets.Path(c.file);
        ExpectRefused(Zorvan(assets, command), assets.Path(c.file) + tooDeep, c.file + " " + command[0]);
    }
    // The tracks given on the command line.
    Assets assets;
    // No shipped file has this name, so the refusal has to come from the option that names it.
    assets.Write("deep.json", deep);
    ExpectRefused(Zorvan(assets, {"--input", assets.Path("deep.json"), "run", "--seconds", "0.1"}),
                  assets.Path("deep.json") + tooDeep, "--input");
    ExpectRefused(
        Zorvan(assets, {"run", "--car", "sedan", "--drive", assets.Path("deep.json"), "--seconds", "0.1"}),
        assets.Path("deep.json") + tooDeep, "--drive");

    // As deep as allowed still reads (and is only wrong for what it is).
    assets.Write("templates/nested.json", "{\"name\": \"N\", \"tag\": " + Deep(511) + "}");
    // The surrounding object adds one level to the 511 arrays, which makes exactly 512. The exit
    // code is not checked, since a nested array is still not a valid tag.
    const Result ok = Zorvan(assets, {"check", assets.Path("templates/nested.json")});
    EXPECT_EQ(ok.err.find("nested too deeply"), std::string::npos) << ok.err;
}

TEST(BadDataScene, KeysStayInsideTheAssetsFolder) {
    struct Case {
        std::string key;     // as written in JSON
        std::string shown;   // as the message shows it
        std::string reason;  // the end of the message
    };
    const std::vector<Case> cases = {
        {"../../x", "../../x", "leaves the assets folder"},
        {"../templates/sedan", "../templates/sedan", "leaves the assets folder"},
        {"/etc/passwd", "/etc/passwd", "is an absolute path"},
        {"/etc/passwd\\u0000", "/etc/passwd\\u0000", "is an absolute path"},
        {"sedan\\u0000", "sedan\\u0000", "has a character that is not allowed ('\\u0000')"},
        {"", "", "is empty"},
        {"a//b", "a//b", "is not a plain name"},
        {"out/passwd", "out/passwd", "leads outside the assets folder"},  // a symbolic link out
    };
    for (const Case& c : cases) {
        Assets assets;
        // Makes "out/passwd" a plain-looking key that resolves outside the folder, so checking its
        // text for ".." is not enough to refuse it. When the copy is removed, remove_all deletes
        // the links themselves and does not follow them.
        fs::create_directory_symlink("/etc", assets.Path("templates/out"));
        fs::create_directory_symlink("/etc", assets.Path("scenes/out"));
        // The quotes are part of the search text, so the expected position is that of the string's
        // opening quote.
        const std::string where = "\"" + c.key + "\"";

        // A template placed by a template: check and the run that places it refuse it alike.
        const std::string text = "{\"name\": \"Box\", \"children\": [{\"template\": " + where + "}]}";
        assets.Write("templates/box.json", text);
        const std::string line = assets.Path("templates/box.json") + ":" + Where(text, where) +
                                 ": template: template key '" + c.shown + "' " + c.reason;
        ExpectRefused(Zorvan(assets, {"check", assets.Path("templates/box.json")}), line, "check " + c.key);
        ExpectRefused(Zorvan(assets, {"run", "--car", "box", "--seconds", "0.1"}), line, "run " + c.key);

        // A scene list entry.
        const std::string list = "[\"proving_ground\", " + where + "]";
        assets.Write("scenes.json", list);
        const std::string listLine = assets.Path("scenes.json") + ":" + Where(list, where) +
                                     ": scenes: scene key '" + c.shown + "' " + c.reason;
        ExpectRefused(Zorvan(assets, {"list", "scenes"}), listLine, "list " + c.key);
        ExpectRefused(Zorvan(assets, {"check", assets.Path("scenes.json")}), listLine, "check list " + c.key);
    }

    // --car takes the same road; the password file is never opened as a template.
    Assets assets;
    for (const std::string car : {"../../../../etc/passwd", "/etc/passwd"}) {
        const Result r = Zorvan(assets, {"run", "--car", car, "--seconds", "0.1"});
        EXPECT_EQ(r.code, 2) << car;
        EXPECT_NE(r.err.find("template key '" + car + "'"), std::string::npos) << r.err;
        // "root:" normally begins a line of the password file, so finding it would mean that its
        // contents had reached the error output.
        EXPECT_EQ(r.err.find("root:"), std::string::npos) << r.err;
    }
    // An asset key through a field.
    const std::string scene = "scenes/proving_ground.json";
    const std::string text = assets.Replace(scene, "\"materials/pg_asphalt\"", "\"../materials/pg_asphalt\"");
    ExpectRefused(
        Zorvan(assets, {"check", assets.Path(scene)}),
        assets.Path(scene) + ":" + Where(text, "\"../materials/pg_asphalt\"") +
            ": MeshRenderer.MaterialAssets[0]: asset key '../materials/pg_asphalt' leaves the assets folder",
        "asset key");
}

// Changes one value of a shipped file per case. Check and run must both refuse it with the same
// path, position and message, so the expected line is built once and used for both.
TEST(BadDataScene, NonsenseValuesAreRefusedWhereTheyAreWritten) {
    const std::string sedan = "templates/sedan.json";
    struct Case {
        std::string file;
        std::string from;       // the shipped text...
        std::string to;         // ...made nonsense
        std::string at;         // where the message points (first occurrence after the change)
        std::string message;    // after "path:line:column: "
        bool list = false;      // `from` is a key whose bracketed value is replaced whole
        bool atObject = false;  // a field left out: the message points at the object lacking it
    };
    const std::vector<Case> cases = {
        {sedan, "\"Mass\": 1400", "\"Mass\": \"NaN\"", "\"NaN\"",
         "RigidBody.Mass: must be a finite number, got NaN"},
        {sedan, "\"Mass\": 1400", "\"Mass\": 0", "0,",
         "RigidBody.Mass: must be from 0.001 to 10000000, got 0"},
        {sedan, "\"Mass\": 1400", "\"Mass\": -1400", "-1400",
         "RigidBody.Mass: must be from 0.001 to 10000000, got -1400"},
        {sedan, "\"Mass\": 1400", "\"Mass\": 1e-30", "1e-30",
         "RigidBody.Mass: must be from 0.001 to 10000000, got 1e-30"},
        {sedan, "\"Mass\": 1400", "\"Mass\": 1e30", "1e30",
         "RigidBody.Mass: must be from 0.001 to 10000000, got 1e+30"},
        {sedan, "\"SuspensionDistance\": 0.22", "\"SuspensionDistance\": -0.22", "-0.22",
         "WheelCollider.SuspensionDistance: must be from 0 to 100, got -0.22"},
        {sedan, "\"WheelRadius\": 0.32", "\"WheelRadius\": -0.32", "-0.32",
         "CarBody.Params.WheelRadius: must be from 0 to 50, got -0.32"},
        {sedan, "\"Wheelbase\": 2.75", "\"Wheelbase\": 4.5", "4.5",
         "CarBody.Params.Wheelbase: 4.5 m plus the front overhang (0.9 m) leaves no rear overhang in a 4.7 m "
         "body"},
        {sedan, "\"GearsRatio\": [", "[0, 0, 0]", "[0, 0, 0]",
         "CarController.Gearbox.GearsRatio: must not be all 0", true},
        {sedan, "\"GearsRatio\": [", "[]", "[]",
         "CarController.Gearbox.GearsRatio: needs at least 1 element, got 0", true},
        {sedan, "\"MotorTorqueFromRpmCurve\": [", "[]", "[]",
         "CarController.Engine.MotorTorqueFromRpmCurve: needs at least 1 key, got 0", true},
        {sedan, "\"Wheels\": [", "[]", "[]", "CarController.Wheels: needs at least 1 element, got 0", true},
        {sedan, "\"MaxMotorTorque\": 262", "\"MaxMotorTorque\": \"Infinity\"", "\"Infinity\"",
         "CarController.Engine.MaxMotorTorque: must be a finite number, got Infinity"},
        {"scenes/demo.json", "\"fixedDeltaTime\": 0.02", "\"fixedDeltaTime\": \"Infinity\"", "\"Infinity\"",
         "settings.fixedDeltaTime: must be a finite number, got Infinity"},
        {"scenes/demo.json", "\"fixedDeltaTime\": 0.02", "\"fixedDeltaTime\": \"NaN\"", "\"NaN\"",
         "settings.fixedDeltaTime: must be a finite number, got NaN"},
        {"scenes/demo.json", "\"fixedDeltaTime\": 0.02", "\"fixedDeltaTime\": 1e-300", "1e-300",
         "settings.fixedDeltaTime: must be from 0.0001 to 1, got 1e-300"},
        {"scenes/demo.json", "\"Type\": \"Directional\"", "\"Type\": 99", "99",
         "Light.Type: 99 is not a LightType value"},
        {"input.json", "\"Name\": \"Vertical\",", "", "{", "InputSettings.Axes[0].Name: must not be empty",
         false, true},
        {"input.json", "\"Dead\": 0.1", "\"Dead\": 7", "7,",
         "InputSettings.Axes[0].Dead: must be from 0 to 1, got 7"},
    };
    for (const Case& c : cases) {
        Assets assets;
        // The message points at the changed value, found from where the change went in.
        const std::size_t changed = assets.Text(c.file).find(c.from);
        const std::string text =
            c.list ? assets.ReplaceValue(c.file, c.from, c.to) : assets.Replace(c.file, c.from, c.to);
        // For a field left out there is no value to point at, so the search goes backwards from
        // the gap to the nearest opening brace, that of the object lacking it.
        const std::size_t at = c.atObject ? text.rfind(c.at, changed) : text.find(c.at, changed);
        const std::string expected = assets.Path(c.file) + ":" + WhereAt(text, at) + ": " + c.message;
        ExpectRefused(Zorvan(assets, {"check", assets.Path(c.file)}), expected, "check " + c.message);
        // The run has to read the broken file: the bare command is enough for input.json, while
        // the sedan and the demo scene must be named.
        std::vector<std::string> run = {"run", "--seconds", "0.1"};
        if (c.file == sedan) run = {"run", "--car", "sedan", "--seconds", "0.1"};
        if (c.file == "scenes/demo.json") run = {"run", "demo", "--seconds", "0.1"};
        ExpectRefused(Zorvan(assets, run), expected, "run " + c.message);
    }
}

TEST(BadDataScene, CheckAndRunAgreeOnKeysThatAreNotFiles) {
    // "mesh:cube" names no file in the folder, so this shows that check looks up such keys too
    // instead of leaving the error to the run.
    Assets assets;
    const std::string text = assets.Replace("scenes/demo.json", "\"mesh:cube\"", "\"mesh:nope\"");
    const std::string line = assets.Path("scenes/demo.json") + ":" + Where(text, "\"mesh:nope\"") +
                             ": MeshRenderer.MeshAsset: Mesh 'mesh:nope' not found";
    ExpectRefused(Zorvan(assets, {"check", assets.Path("scenes/demo.json")}), line, "check");
    ExpectRefused(Zorvan(assets, {"run", "demo", "--seconds", "0.1"}), line, "run");
    // The shipped files pass.
    Assets shipped;
    std::vector<std::string> all = {"check"};
    // Passes the JSON files of an untouched copy to a single check. If this fails, refusals
    // elsewhere may come from the shipped data and not from the change a test made.
    for (const auto& entry : fs::recursive_directory_iterator(shipped.Root()))
        if (entry.path().extension() == ".json") all.push_back(entry.path().string());
    const Result ok = Zorvan(shipped, all);
    EXPECT_EQ(ok.code, 0) << ok.err;
}

TEST(BadDataScene, NamesAreEchoedEscapedAndMustBeUtf8) {
    Assets assets;
    // A key with a control character and a NUL: echoed escaped, on one line.
    std::string text =
        assets.Replace("scenes/demo.json", "\"Intensity\": 1.1", "\"In\\u0001ten\\nsity\\u0000\": 1.1");
    // The file itself holds plain escapes; the control characters come into being when the key is
    // parsed. The message must turn them back into escapes, and the newline at the end of the
    // expected text shows that nothing follows on that line.
    ExpectRefused(Zorvan(assets, {"check", assets.Path("scenes/demo.json")}),
                  ": Light.In\\u0001ten\\nsity\\u0000: unknown field\n", "control characters");
    // A name that is not UTF-8.
    text = assets.Replace("scenes/demo.json", "\"In\\u0001ten\\nsity\\u0000\": 1.1", "\"Intensity\": 1.1");
    // The field name was put back first, so the bad bytes are the one fault left. 0xff cannot
    // occur in valid UTF-8, and the expected position is that of this first bad byte, just after
    // the opening quote.
    text = assets.Replace("scenes/demo.json", "\"name\": \"", "\"name\": \"\xff\xfe");
    const std::string line = assets.Path("scenes/demo.json") + ":" + Where(text, "\xff") + ": invalid UTF-8";
    ExpectRefused(Zorvan(assets, {"check", assets.Path("scenes/demo.json")}), line, "check utf-8");
    ExpectRefused(Zorvan(assets, {"run", "demo", "--seconds", "0.1"}), line, "run utf-8");
}

}  // namespace
