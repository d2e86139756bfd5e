#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {
class Game;
}

namespace fuzz {

// What one fuzz input is fed to: every reader of outside data the game has.
enum class Target { Scene, Template, Asset, Check, InputTrack, DriveTrack, Prefs, Telemetry };
inline constexpr Target AllTargets[] = {Target::Scene, Target::Template,   Target::Asset,
                                        Target::Check, Target::InputTrack, Target::DriveTrack,
                                        Target::Prefs, Target::Telemetry};
const char* TargetName(Target target);
bool TargetFromName(std::string_view name, Target& out);

// The inputs mutations start from: the shipped files each target reads, and small tracks and
// prefs files for the targets the assets hold none of.
std::vector<std::string> Seeds(Target target, const std::filesystem::path& shippedAssets);

// One game over a private copy of the shipped assets; each Load feeds one input to one reader,
// plays a few frames when the input built something, and clears the scene again.
class Loader {
public:
    // `work` is a folder of our own: the assets are copied into it.
    Loader(const std::filesystem::path& shippedAssets, const std::filesystem::path& work);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Where an input for `target` is written before it is read (the file a crash leaves behind).
    std::filesystem::path InputPath(Target target) const;
    void Load(Target target, const std::string& input);

private:
    void PlayAndClear(int frames);

    std::filesystem::path assets_;
    std::unique_ptr<app::Game> game_;
};

// Whole files in and out, bytes as they are (inputs may be anything).
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace fuzz
