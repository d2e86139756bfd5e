/*
 * Writes a file so that the target is replaced only once all data is on disk: Open makes a
 * temporary beside it, Write collects and flushes data, Commit syncs and renames. A target that
 * exists as a device or pipe is written directly instead. The first failure removes the temporary,
 * and its message is kept.
 */
#include "engine/files/OutputFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t BufferBytes = 1 << 16;

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Open() {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        return fd_ >= 0 || Fail(errno);
    }
    // The temporary sits in the target's folder, so the rename never crosses file systems.
    // Appended, not "." + name: GCC 12 at -O3 warns of an overlap that cannot happen (-Wrestrict).
    std::string name = ".";
    name += target_.filename().string();
    name += ".tmp-XXXXXX";
    std::string pattern = (target_.parent_path() / name).string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return Fail(errno);
    temporary_ = pattern;
    ::fchmod(fd_, 0644);  // mkstemp makes it private; an output is an ordinary file
    return true;
}

bool OutputFile::Write(std::string_view data) {
    if (Failed()) return false;
    if (fd_ < 0) return Fail(EBADF);
    buffer_.append(data);
    return buffer_.size() < BufferBytes || Flush();
}

bool OutputFile::Flush() {
    std::string_view rest = buffer_;
    // A write may take only part: if 40000 of 65536 bytes go out, the loop goes on with the other
    // 25536.
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    buffer_.clear();
    return true;
}

bool OutputFile::Commit() {
    if (Failed()) return false;
    if (fd_ < 0) return Fail(EBADF);
    if (!Flush()) return false;
    // Synced before the rename, so that a crash cannot leave the new name on unwritten data. Pipes
    // and terminals cannot be synced, so direct targets skip this.
    if (!temporary_.empty() && ::fsync(fd_) != 0) return Fail(errno);
    const int fd = fd_;
    // Cleared before close, so that Discard does not close the same descriptor again if close
    // fails.
    fd_ = -1;
    // close() is where some file systems report a deferred write error.
    if (::close(fd) != 0) return Fail(errno);
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
        // Nothing is left for Discard to unlink.
        temporary_.clear();
    }
    return true;
}

bool OutputFile::Fail(int error) {
    if (error_.empty()) error_ = "cannot write " + target_.string() + ": " + std::strerror(error);
    Discard();
    return false;
}

// Resets what it releases, so the destructor may run it again after Commit or Fail.
void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.clear();
}

bool WriteOutputFile(const std::filesystem::path& target, std::string_view data, std::string& error) {
    OutputFile out(target);
    const bool ok = out.Open() && out.Write(data) && out.Commit();
    if (!ok) error = out.Error();
    return ok;
}

}  // namespace engine
