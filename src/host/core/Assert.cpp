/*
 * Reports a broken invariant on stderr and ends the process.
 */
#include "host/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace host {

void AssertFailed(const char* condition, std::string_view message, const char* file, int line) {
    // The length is passed because a string_view need not be null-terminated.
    std::fprintf(stderr, "%s:%d: invariant broken: %.*s (%s)\n", file, line, static_cast<int>(message.size()),
                 message.data(), condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace host
