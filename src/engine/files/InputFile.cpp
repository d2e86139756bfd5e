/*
 * Reads a regular file whole into a string, or reports an errno and a text and leaves the string
 * empty. Type and size are checked on the open descriptor, so they belong to the very file that is
 * read.
 */
#include "engine/files/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

InputFileError Failed(int error, std::string what = {}) {
    return {error, what.empty() ? std::strerror(error) : std::move(what)};
}

// The shift turns bytes into megabytes: 67108864 >> 20 is 64.
std::string LimitText() {
    return "larger than the " + std::to_string(MaxInputFileBytes >> 20) + " MB limit for input files";
}

}  // namespace

InputFileError ReadInputFile(const std::filesystem::path& path, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Failed(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Failed(errno);
    if (S_ISDIR(st.st_mode)) return Failed(EISDIR);
    if (!S_ISREG(st.st_mode)) return Failed(EINVAL, "not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > MaxInputFileBytes) return Failed(EFBIG, LimitText());
    // Back to blocking reads: a regular file never waits, and some file systems mind the flag.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The size is only a hint for the allocation; the loop reads until the end of the file,
    // whatever fstat said.
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved at once, before a later call can overwrite errno.
            const int error = errno;
            text.clear();
            return Failed(error);
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > MaxInputFileBytes) {  // it grew while we read
            text.clear();
            return Failed(EFBIG, LimitText());
        }
    }
    return {};
}

}  // namespace engine
