#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// An output that lands whole or not at all. It is written to a temporary file beside the target,
// every write checked, then flushed, synced, closed and renamed over the target, so a full disk
// or a crash never leaves a truncated file that looks finished. A target that exists and is not a
// regular file (a device such as /dev/stdout, a pipe) is written in place, each write checked.
// Dropped without Commit(), nothing is left behind.
class OutputFile {
public:
    explicit OutputFile(std::filesystem::path target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False, with Error() set, when the file cannot be created.
    bool Open();
    // Buffered; false once any write has failed (later writes are dropped).
    bool Write(std::string_view data);
    bool Commit();

    bool Failed() const { return !error_.empty(); }
    // "cannot write <target>: <reason>"
    const std::string& Error() const { return error_; }
    const std::filesystem::path& Target() const { return target_; }

private:
    bool Flush();
    bool Fail(int error);
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty when writing in place
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
};

// One whole file through an OutputFile; false with `error` set when it did not land.
bool WriteOutputFile(const std::filesystem::path& target, std::string_view data, std::string& error);

}  // namespace engine
