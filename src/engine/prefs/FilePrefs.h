#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsJson.h"
#include "host/core/Prefs.h"

namespace engine {

// Prefs kept in <directory>/prefs.json. Every change replaces the whole file (temporary file,
// fsync, rename, fsync of the directory), so a crash at any moment leaves the old file or the new
// one, whole. A file that cannot be read or parsed is moved aside as prefs.json.corrupt and the
// store starts from defaults: a recovered fault, reported as a warning. Failed writes are reported once per
// kind of failure and never throw; the values live on in memory and the next change or Save() tries again.
class FilePrefs final : public host::Prefs {
public:
    using ErrorReporter = std::function<void(const std::string&)>;
    static constexpr std::string_view FileName = "prefs.json";
    static constexpr std::string_view CorruptFileName = "prefs.json.corrupt";

    // $XDG_CONFIG_HOME/zorvan when that is an absolute path, otherwise ~/.config/zorvan.
    static std::filesystem::path DefaultDirectory();

    // Without a reporter, errors go to stderr; without a warning reporter, warnings (a corrupt
    // file set aside) go to the error reporter.
    explicit FilePrefs(ErrorReporter onError = {}, ErrorReporter onWarning = {});
    explicit FilePrefs(std::filesystem::path directory, ErrorReporter onError = {},
                       ErrorReporter onWarning = {});
    ~FilePrefs() override;
    FilePrefs(const FilePrefs&) = delete;
    FilePrefs& operator=(const FilePrefs&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Save() override;

    // Holds writes back while alive, then stores all changes in one file replace: keys that only
    // make sense together (a settings screen applied at once) are never seen half changed.
    class [[nodiscard]] WriteBatch {
    public:
        explicit WriteBatch(FilePrefs& prefs);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

    private:
        FilePrefs& prefs_;
    };
    WriteBatch BatchWrites() { return WriteBatch(*this); }

    const std::filesystem::path& Directory() const { return directory_; }
    const std::filesystem::path& FilePath() const { return file_; }

private:
    void Load();
    void SetAside(const std::string& reason);
    void RemoveStaleTemporaries();
    void Changed();
    bool Persist();
    bool WriteFailed(std::string_view what, const std::filesystem::path& path, int error);
    void Report(const std::string& kind, const std::string& line);  // once per kind

    std::filesystem::path directory_;
    std::filesystem::path file_;
    ErrorReporter onError_;
    ErrorReporter onWarning_;
    PrefsValues values_;
    bool dirty_ = false;
    int batchDepth_ = 0;
    bool lastWriteFailed_ = false;
    std::set<std::string> reportedWriteFailures_;
    std::set<std::string, std::less<>> reportedKeys_;
};

}  // namespace engine
