/*
 * Keeps integer preferences in a map in memory and mirrors them to one JSON file. Construction
 * clears out old temporaries and loads the file; after that a change sets dirty_ and goes through
 * Changed() to Persist(), at once or when the outermost WriteBatch ends. dirty_ is cleared only
 * once the new file is in place, so after a failed write the next change, Save() or the destructor
 * tries again. There is no locking, so callers on several threads must serialise their calls.
 */
#include "engine/prefs/FilePrefs.h"

#include "engine/files/InputFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Followed by the writer's pid in decimal. Persist() builds the name and RemoveStaleTemporaries()
// takes it apart, so the two must agree.
constexpr std::string_view TemporaryPrefix = "prefs.json.tmp-";

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Returns 0 or the errno of the failed write. write() may take fewer bytes than asked, so the loop
// drops what was taken and goes on with the rest; a signal before any byte was written just
// repeats the call.
int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Keys go into messages as JSON would show them, with bytes that are not UTF-8 as \xNN.
std::string Printable(std::string_view key) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : key) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Quotes, backslashes and bytes outside printable ASCII are escaped, so the message stays
        // on one line: byte 0xE9 becomes \xe9.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out + "\"";
}

}  // namespace

fs::path FilePrefs::DefaultDirectory() {
    // Relative XDG paths are to be ignored, by the XDG base directory rules.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg) / "zorvan";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) home = env;
    // An unset or empty HOME falls back to the password database, and failing that to a path
    // relative to the working directory.
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty()) return fs::path(".config") / "zorvan";
    return fs::path(home) / ".config" / "zorvan";
}

FilePrefs::FilePrefs(ErrorReporter onError, ErrorReporter onWarning)
    : FilePrefs(DefaultDirectory(), std::move(onError), std::move(onWarning)) {}

FilePrefs::FilePrefs(fs::path directory, ErrorReporter onError, ErrorReporter onWarning)
    : directory_(std::move(directory)),
      file_(directory_ / FileName),
      onError_(std::move(onError)),
      onWarning_(std::move(onWarning)) {
    // Both reporters must be set before Load(), which may already warn; calling an empty
    // std::function would throw.
    if (!onError_) onError_ = [](const std::string& line) { std::cerr << line << '\n'; };
    if (!onWarning_) onWarning_ = onError_;
    RemoveStaleTemporaries();
    Load();
}

FilePrefs::~FilePrefs() {
    if (dirty_) Persist();
}

void FilePrefs::Load() {
    std::string text;
    const InputFileError error = ReadInputFile(file_, text);
    if (error.error == ENOENT || error.error == ENOTDIR) return;  // first run; the directory is made on write
    if (error) {
        SetAside(file_.string() + ": cannot read (" + error.what + ")");
        return;
    }
    if (auto parseError = ParsePrefsJson(text, values_)) {
        SetAside(file_.string() + ":" + std::to_string(parseError->line) + ":" +
                 std::to_string(parseError->column) + ": " + parseError->message);
    }
}

// Leaves dirty_ alone, so starting from defaults writes nothing until a preference changes. The
// rename replaces an earlier corrupt copy if that is a plain file.
void FilePrefs::SetAside(const std::string& reason) {
    values_.clear();
    fs::path corrupt = directory_ / CorruptFileName;
    bool kept = ::rename(file_.c_str(), corrupt.c_str()) == 0;
    if (!kept && (errno == EISDIR || errno == ENOTDIR || errno == ENOTEMPTY || errno == EEXIST)) {
        // An older copy of another kind (a directory, say) is in the way; it goes.
        std::error_code ignored;
        fs::remove_all(corrupt, ignored);
        kept = ::rename(file_.c_str(), corrupt.c_str()) == 0;
    }
    if (kept)
        onWarning_(reason + "; kept aside as " + std::string(CorruptFileName) + ", starting with defaults");
    else
        onWarning_(reason + "; could not move it aside (" + ErrorText(errno) + "), starting with defaults");
}

// A writer killed between creating its temporary file and renaming it leaves the file behind.
// Temporaries carry their writer's pid; those of processes that are gone are removed.
void FilePrefs::RemoveStaleTemporaries() {
    std::error_code ec;
    // A missing directory sets ec at once and the loop never runs; a later error ends the sweep
    // quietly.
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, TemporaryPrefix.size(), TemporaryPrefix) != 0) continue;
        std::string digits = name.substr(TemporaryPrefix.size());
        // Nine digits at most keep the number below 2^31, so neither stol() nor the cast to pid_t
        // can overflow.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 delivers nothing and just tests whether the process exists. A failure such as
        // EPERM still means a living process, so ESRCH alone marks the file as abandoned.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

int FilePrefs::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : defaultValue;
}

bool FilePrefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void FilePrefs::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Storing the value already held costs no disk write.
        if (it->second == value) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    if (!IsValidUtf8(key)) {
        // JSON cannot hold it, so the file never will.
        if (reportedKeys_.emplace(key).second)
            onError_(file_.string() + ": key " + Printable(key) +
                     " is not valid UTF-8; it is kept for this run only");
        return;
    }
    Changed();
}

void FilePrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Changed();
}

void FilePrefs::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    Changed();
}

void FilePrefs::Save() {
    if (dirty_) Persist();
}

void FilePrefs::Changed() {
    // Set before the depth is looked at, so the closing batch can tell that something changed.
    dirty_ = true;
    if (batchDepth_ == 0) Persist();
}

FilePrefs::WriteBatch::WriteBatch(FilePrefs& prefs) : prefs_(prefs) {
    ++prefs_.batchDepth_;
}

// Batches nest: with two open, the inner one takes the depth from 2 to 1 and writes nothing, and
// the outer one takes it to 0 and writes. A batch without changes leaves the file alone.
FilePrefs::WriteBatch::~WriteBatch() {
    if (--prefs_.batchDepth_ == 0 && prefs_.dirty_) prefs_.Persist();
}

bool FilePrefs::Persist() {
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec) return WriteFailed("create directory", directory_, ec.value());

    const std::string text = WritePrefsJson(values_);
    // In the same directory as the target, since rename() replaces a file atomically only within
    // one file system.
    const fs::path temporary = directory_ / (std::string(TemporaryPrefix) + std::to_string(::getpid()));
    // O_TRUNC empties a leftover from an earlier process that had the same pid, which the startup
    // sweep skips as our own.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return WriteFailed("create", temporary, errno);
    int error = WriteAll(fd, text);
    const char* what = "write";
    const fs::path* where = &temporary;
    // The data must be on disk before the rename; otherwise a power loss could leave the new name
    // pointing at an empty or partial file.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
        what = "sync";
    }
    // close() is where some file systems report a deferred write error.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), file_.c_str()) != 0) {
        error = errno;
        what = "replace";
        where = &file_;
    }
    // The old preferences file is still untouched here, as the rename either failed or was not
    // reached.
    if (error != 0) {
        ::unlink(temporary.c_str());
        return WriteFailed(what, *where, error);
    }
    // Reached only after the rename; the error returns above leave the flag set for a retry.
    dirty_ = false;
    // A failure after a recovery is a new incident, worth a new line.
    if (lastWriteFailed_) reportedWriteFailures_.clear();
    lastWriteFailed_ = false;

    // The rename is durable only once the directory entry is on disk. The file itself is whole
    // either way, so this alone does not count as a failed write.
    int dirFd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // errno is saved before close() can overwrite it. EINVAL is let pass below because some
        // file systems cannot sync a directory.
        int syncError = ::fsync(dirFd) != 0 ? errno : 0;
        ::close(dirFd);
        if (syncError != 0 && syncError != EINVAL)
            Report("sync directory:" + std::to_string(syncError),
                   directory_.string() + ": cannot sync the directory (" + ErrorText(syncError) +
                       "); the last change to prefs.json may not survive a power loss");
    }
    return true;
}

bool FilePrefs::WriteFailed(std::string_view what, const fs::path& path, int error) {
    lastWriteFailed_ = true;
    // The kind joins the step and the errno, so on Linux a full disk gives "write:28" and stays
    // quiet when repeated, while a failing "sync" gets its own line.
    Report(std::string(what) + ":" + std::to_string(error),
           file_.string() + ": cannot save preferences (" + std::string(what) + " " + path.string() + ": " +
               ErrorText(error) + "); changes are kept in memory");
    return false;
}

void FilePrefs::Report(const std::string& kind, const std::string& line) {
    // Directory sync messages share this set, so a recovery from a failed write lets them be
    // reported again too.
    if (reportedWriteFailures_.insert(kind).second) onError_(line);
}

}  // namespace engine
