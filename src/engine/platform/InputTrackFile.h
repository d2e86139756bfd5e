#pragma once

// Internal to the track readers (includes JsonCpp): what input tracks and drive tracks share.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/SourceFile.h"

namespace engine {

// One member of a track key other than "t", in the order the file gives them.
struct TrackMember {
    std::string name;
    const Json::Value* value;
    std::ptrdiff_t offset;  // of the member's key, for messages
};

// Called for each key object with its time and its other members; problems go to `diag`.
using TrackKeyReader = std::function<void(double t, const std::vector<TrackMember>& members,
                                          const SourceFile& file, Diagnostics& diag)>;

// A track file is a JSON array of key objects in time order, each with "t": seconds. The shape
// (array, objects, times present and not going back) is checked here; the members are the
// reader's. Errors are "path:line:column: what"; false when there are any.
bool ParseTrack(const std::string& text, const std::string& path, std::vector<std::string>& errors,
                const TrackKeyReader& read);
// Reads the file (within the input limits) and parses it as above.
bool LoadTrack(const std::filesystem::path& path, std::vector<std::string>& errors,
               const TrackKeyReader& read);

}  // namespace engine
