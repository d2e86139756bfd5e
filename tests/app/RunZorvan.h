/*
 * Gives tests the exit code, stdout and stderr of one command as a single value, by calling the
 * application's command-line entry point between gtest's capture calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace app_test {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs a `zorvan` command line in-process, capturing what it prints.
inline Result RunZorvan(std::vector<std::string> args) {
    args.insert(args.begin(), "zorvan");
    std::vector<char*> argv;
    // Pointers are taken after the insert above, which would invalidate them.
    for (auto& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = app::RunCommandLine(static_cast<int>(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

}  // namespace app_test
