/*
 * Filters the captured log down to its errors and manages a temporary folder: the constructor
 * makes it, Write fills it and the destructor deletes it.
 */
#include "support/TestHost.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace test {

std::vector<std::string> TestHost::Errors() const {
    std::vector<std::string> out;
    for (const host::LogLine& line : log.Lines())
        if (line.level == host::LogLevel::Error) out.push_back(line.text);
    return out;
}

TempAssets::TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvan-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
}

TempAssets::~TempAssets() {
    std::error_code ec;
    // The error_code overload reports failure without throwing from the destructor.
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempAssets::Write(const std::string& relative, std::string_view text) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

}  // namespace test
