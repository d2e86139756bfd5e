/*
 * Keeps integer settings in an in-memory map, where reading or deleting a missing key is harmless
 * and leaves the map unchanged.
 */
#include "host/core/Prefs.h"

namespace host {

int MemoryPrefs::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : defaultValue;
}

void MemoryPrefs::SetInt(std::string_view key, int value) {
    // Looks up by view first, so a std::string is built only for a new key.
    auto it = values_.find(key);
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(key), value);
}

bool MemoryPrefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemoryPrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryPrefs::DeleteAll() {
    values_.clear();
}

}  // namespace host
