/*
 * Ties each fuzz target to its name, its starting inputs and the reader it exercises. Loader owns
 * one game over a private copy of the assets and reuses it for many inputs: Load writes the input
 * to the target's path, runs the matching reader, and for scenes and templates plays what was
 * built and empties the scenes again. Errors that a reader reports are collected and dropped,
 * because refusing a bad input is a normal result. State carried from one load to the next is what
 * the clearing is there to limit.
 */
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Chart.h"
#include "app/DriveTrack.h"
#include "app/Game.h"
#include "app/TelemetryCsv.h"
#include "engine/platform/InputTrack.h"
#include "engine/prefs/FilePrefs.h"
#include "engine/prefs/PrefsJson.h"
#include "engine/scene/CheckFile.h"
#include "engine/scene/JsonResources.h"
#include "host/core/Host.h"
#include "host/core/Scene.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

struct TargetInfo {
    Target target;
    const char* name;
};
// The names are also the corpus folder names, so renaming one leaves its saved inputs where replay
// does not look.
constexpr TargetInfo Names[] = {{Target::Scene, "scene"},      {Target::Template, "template"},
                                {Target::Asset, "asset"},      {Target::Check, "check"},
                                {Target::InputTrack, "input"}, {Target::DriveTrack, "drive"},
                                {Target::Prefs, "prefs"},      {Target::Telemetry, "telemetry"}};

// Takes the .json files directly inside dir, not those in subfolders. A missing folder adds
// nothing.
void AddFiles(const fs::path& dir, std::vector<std::string>& out) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());  // the same seeds in the same order on every machine
    for (const fs::path& f : files)
        out.push_back(ReadText(f));
}

}  // namespace

const char* TargetName(Target target) {
    for (const TargetInfo& t : Names)
        if (t.target == target) return t.name;
    return "?";
}

// The reverse of TargetName; out is left untouched when the name is unknown.
bool TargetFromName(std::string_view name, Target& out) {
    for (const TargetInfo& t : Names)
        if (name == t.name) {
            out = t.target;
            return true;
        }
    return false;
}

std::vector<std::string> Seeds(Target target, const fs::path& shipped) {
    std::vector<std::string> seeds;
    switch (target) {
        case Target::Scene:
            AddFiles(shipped / "scenes", seeds);
            break;
        case Target::Template:
            AddFiles(shipped / "templates", seeds);
            break;
        case Target::Asset:
            // Folders are not searched recursively, so the materials need a call of their own.
            AddFiles(shipped, seeds);
            AddFiles(shipped / "materials", seeds);
            break;
        case Target::Check:
            AddFiles(shipped, seeds);
            AddFiles(shipped / "scenes", seeds);
            AddFiles(shipped / "templates", seeds);
            break;
        case Target::InputTrack:
            seeds = {
                R"([{"t": 0, "Vertical": 1}, {"t": 2, "key:F2": true}, {"t": 2.1, "key:F2": false},
 {"t": 3, "touch:0": [100, 200]}, {"t": 3.5, "touch:0": null}, {"t": 4, "mouse": [10, 20], "mouse:0": true},
 {"t": 4.5, "gamepad:LeftX": -0.5, "gamepad:A": true}, {"t": 5, "Horizontal": null, "key:R": true}])",
                R"([{"t": 0, "key:UpArrow": true, "Handbrake": false}, {"t": 1e3, "key:UpArrow": false}])"};
            break;
        case Target::DriveTrack:
            seeds = {R"([{"t": 0, "Acceleration": 1}, {"t": 12, "Acceleration": 0, "BrakeReverse": 1}])",
                     R"([{"t": 0, "Acceleration": 0.5, "Horizontal": -1, "Pitch": 0.25, "HandBrake": true,
  "Boost": false}, {"t": 0.5, "HandBrake": false, "Boost": true}, {"t": 3, "Horizontal": 1}])"};
            break;
        case Target::Prefs:
            seeds = {"{\n  \"SelectedCar\": 1,\n  \"CameraIndex\": 2,\n  \"volume\": -3\n}\n",
                     "{\"caf\\u00e9\": 0, \"\\ud83d\\ude97\": 2147483647, \"q\\\"\": -2147483648}", "{}\n"};
            break;
        case Target::Telemetry:
            seeds = {
                "t,speed_kmh,gear,velocity_angle,w0_forward_slip,w1_forward_slip\n0.02,0,0,0,0,0\n"
                "0.04,1.5,1,12.5,-0.25,0.125\n0.06,3,1,-170,-1,0.5\n",
                "t,rpm\n0,800\n1e-7,900\n5,nan\n6,inf\n"};
            break;
    }
    return seeds;
}

Loader::Loader(const fs::path& shipped, const fs::path& work) : assets_(work / "assets") {
    // A replacement worker gets the same folder as the one before it, so inputs left among the old
    // assets must go before the copy.
    fs::remove_all(assets_);
    fs::copy(shipped, assets_, fs::copy_options::recursive);
    // WriteText does not create folders, so the one for the prefs input has to exist beforehand.
    fs::create_directories(work / "prefs");
    app::GameOptions options;
    options.assets = assets_;
    options.quiet = true;
    // A fixed seed, so that the game's own randomness is not another difference between a find and
    // its replay.
    options.seed = 1;
    game_ = std::make_unique<app::Game>(options);
    game_->UseNullRenderer();
}

// Defined here because the header only declares app::Game, and unique_ptr needs the full type to
// delete it.
Loader::~Loader() = default;

fs::path Loader::InputPath(Target target) const {
    switch (target) {
        case Target::Scene:
            return assets_ / "scenes" / "fuzz.json";
        case Target::Template:
            return assets_ / "templates" / "fuzz.json";
        case Target::Asset:
            return assets_ / "materials" / "fuzz.json";
        case Target::Check:
            // A name apart from the template target's fuzz.json, so neither input overwrites the
            // other.
            return assets_ / "templates" / "fuzz_check.json";
        case Target::InputTrack:
            // The parent of assets_ is the work folder, which keeps tracks, prefs and telemetry
            // out of the asset tree.
            return assets_.parent_path() / "input-track.json";
        case Target::DriveTrack:
            return assets_.parent_path() / "drive-track.json";
        case Target::Prefs:
            return assets_.parent_path() / "prefs" / "prefs.json";
        case Target::Telemetry:
            return assets_.parent_path() / "telemetry.csv";
    }
    return {};
}

void Loader::Load(Target target, const std::string& input) {
    host::Host& h = game_->Host();
    // The cast is unchecked and relies on the game having installed JsonResources as its Resources
    // service.
    auto* resources = static_cast<engine::JsonResources*>(h.Service<host::Resources>());
    const fs::path path = InputPath(target);
    WriteText(path, input);
    std::vector<std::string> errors;
    engine::Diagnostics diag;
    switch (target) {
        case Target::Scene:
            // The second clearing also runs when the build returned nothing, so the next input
            // starts from empty scenes.
            if (resources->BuildSceneFile(path, diag, true)) PlayAndClear(3);
            PlayAndClear(0);
            break;
        case Target::Template:
            // A template that was built but drew diagnostics is cleared without being played.
            if (resources->BuildTemplateFile(path, "fuzz", nullptr, diag)) PlayAndClear(diag.Empty() ? 3 : 0);
            PlayAndClear(0);
            break;
        case Target::Asset:
            resources->ReadAssetFile(path, nullptr, diag);
            break;
        case Target::Check:
            engine::CheckFile(path, h.Statics<host::ComponentRegistry>(), assets_);
            break;
        case Target::InputTrack:
            if (auto track = engine::InputTrack::Parse(input, path.string(), errors)) {
                // Applies the track at its end time, then runs one frame so the game reads the
                // resulting input.
                track->Apply(h, track->Duration());
                h.Frame(1.0f / 60.0f);
            }
            break;
        case Target::DriveTrack:
            if (auto track = app::DriveTrack::Parse(input, path.string(), errors))
                for (double t : {0.0, 0.5, 1e3, 0.25})
                    track->At(t);
            break;
        case Target::Telemetry:
            // The plot's reader and its drawing, every column a panel, on a small picture.
            if (auto csv = app::TelemetryCsv::Load(path, errors)) {
                // The chart points into csv's columns, so csv has to outlive the drawing.
                app::Chart chart;
                chart.width = 400;
                chart.height = 300;
                chart.time = &csv->columns.front();
                // Column 0 is the time axis, and at most columns 1 to 5 become panels: the
                // six-column seed gives five, a file of ten also five. The flag alternates so that
                // both of its settings are drawn.
                for (std::size_t c = 1; c < csv->columns.size() && c < 6; ++c)
                    chart.panels.push_back({csv->names[c], {{csv->names[c], &csv->columns[c], c % 2 == 0}}});
                std::string error;
                chart.DrawPng(error);
            }
            break;
        case Target::Prefs: {
            // The text goes through the parser directly first, then through the prefs store, which
            // is given the folder rather than the file.
            engine::PrefsValues values;
            engine::ParsePrefsJson(input, values);
            engine::FilePrefs prefs(path.parent_path(),
                                    [](const std::string&) {});  // reads it, sets it aside
            break;
        }
    }
}

void Loader::PlayAndClear(int frames) {
    host::Host& h = game_->Host();
    for (int i = 0; i < frames; ++i)
        h.Frame(1.0f / 60.0f);
    // The persistent scene is included because components can move their nodes there. The index
    // loop relies on Destroy leaving a root in the list until the next frame; if it were taken out
    // at once, every second root would be skipped.
    for (host::Scene* scene : {&h.ActiveScene(), &h.PersistentScene()})
        for (std::size_t i = 0; i < scene->RootCount(); ++i)
            h.Destroy(scene->GetRoot(i));
    // A frame of zero length carries out the pending removals without advancing time.
    h.Frame(0);
}

std::string ReadText(const fs::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    // The stream closes on return, so a reader that opens the path next sees the whole input.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace fuzz
