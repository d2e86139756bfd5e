#pragma once

// Invariants of our own code, never faults of data (those are reported with their place and the
// program goes on). On in the dev and sanitizer builds, where a broken invariant stops the program
// at once, naming its place; compiled out of release builds (neither the condition nor the message is
// evaluated).

#include <string_view>

#if defined(ZORVAN_ASSERTS)
#define ZORVAN_ASSERT(condition, message) \
    ((condition) ? void() : ::host::AssertFailed(#condition, (message), __FILE__, __LINE__))
#else
#define ZORVAN_ASSERT(condition, message) ((void)sizeof((condition) ? 1 : 0), (void)sizeof(message))
#endif

namespace host {

[[noreturn]] void AssertFailed(const char* condition, std::string_view message, const char* file, int line);

}  // namespace host
