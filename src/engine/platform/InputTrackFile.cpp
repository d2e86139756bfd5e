/*
 * Walks a JSON array of timed keys and hands each usable one to the caller's reader. ParseTrack
 * and LoadTrack differ only in where the text comes from; both run ParseKeys, then Finish, which
 * moves the collected problems into the caller's list. The reader writes to the same Diagnostics,
 * so an error from either side makes the call return false.
 */
#include "engine/platform/InputTrackFile.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

namespace {

bool Finish(const Diagnostics& diag, std::vector<std::string>& errors) {
    for (std::string& line : diag.Lines())
        errors.push_back(std::move(line));
    return diag.Empty();
}

void ParseKeys(const SourceFile& file, Diagnostics& diag, const TrackKeyReader& read) {
    Json::Value doc;
    if (!ParseJson(file, doc, diag)) return;
    if (!doc.isArray()) {
        diag.At(file, doc, fmt::format("expected an array of keys, got {}", JsonTypeName(doc)));
        return;
    }
    double last = 0;
    std::vector<TrackMember> members;
    for (const Json::Value& k : doc) {
        if (!k.isObject()) {
            diag.At(file, k, fmt::format("expected a key object, got {}", JsonTypeName(k)));
            // Skips just this key, so problems in later ones are reported in the same run.
            continue;
        }
        const Json::Value* t = k.find("t", "t" + 1);
        if (!t || !t->isNumeric()) {
            diag.At(file, t ? *t : k, "a key needs its time: \"t\": seconds");
            continue;
        }
        const double time = t->asDouble();
        if (time < last)
            diag.At(file, *t, fmt::format("t: {} comes before the previous key's {}", time, last));
        // Keeps the latest time seen: for 0, 5, 3, 4 both 3 and 4 are reported. Equal times pass,
        // a negative first time does not.
        last = std::max(last, time);
        members.clear();
        for (auto it = k.begin(); it != k.end(); ++it)
            if (it.name() != "t") members.push_back({it.name(), &*it, KeyOffset(file, it->getOffsetStart())});
        // JsonCpp hands members over sorted by name; the file's order is the author's.
        std::stable_sort(members.begin(), members.end(),
                         [](const TrackMember& a, const TrackMember& b) { return a.offset < b.offset; });
        // The members point into doc, which dies with this function, so a reader must copy what it
        // keeps.
        read(time, members, file, diag);
    }
}

}  // namespace

bool ParseTrack(const std::string& text, const std::string& path, std::vector<std::string>& errors,
                const TrackKeyReader& read) {
    SourceFile file;
    file.path = path;
    file.text = text;
    Diagnostics diag;
    ParseKeys(file, diag, read);
    return Finish(diag, errors);
}

bool LoadTrack(const std::filesystem::path& path, std::vector<std::string>& errors,
               const TrackKeyReader& read) {
    SourceFile file;
    Diagnostics diag;
    if (ReadSource(path, file, diag)) ParseKeys(file, diag, read);
    return Finish(diag, errors);
}

}  // namespace engine
