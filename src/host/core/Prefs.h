#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace host {

// Integers kept by string key across runs: the settings game logic reads and writes. Which store
// backs it (a file, or memory only) is the app's choice.
class Prefs {
public:
    virtual ~Prefs() = default;

    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes out anything not yet stored. A store may already persist each change as it is made.
    virtual void Save() = 0;
};

// A store that forgets everything when it goes: tests, and runs that must leave no trace.
class MemoryPrefs final : public Prefs {
public:
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Save() override {}

private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace host
