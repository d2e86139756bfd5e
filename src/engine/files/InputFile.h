#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// Every file we take as input (scenes, templates, assets, tracks, prefs) is read whole, and only
// when it is a regular file no larger than this: a device, a pipe or a runaway file would block
// the game or fill its memory.
inline constexpr std::uintmax_t MaxInputFileBytes = std::uintmax_t{64} << 20;

struct InputFileError {
    int error = 0;     // errno of the failure (ENOENT, EISDIR, ...); 0 when the file was read
    std::string what;  // for messages: "No such file or directory", "not a regular file", ...
    explicit operator bool() const { return error != 0; }
};

// Reads `path` into `text` (cleared first). Opening never blocks, even on a FIFO.
InputFileError ReadInputFile(const std::filesystem::path& path, std::string& text);

}  // namespace engine
