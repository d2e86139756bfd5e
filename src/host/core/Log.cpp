/*
 * Formats messages and sends each one to the console, if enabled, and to the subscribed sinks.
 * LogCapture is such a sink: it stores the lines so that they can be searched and counted
 * afterwards.
 */
#include "host/core/Log.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace host {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

std::string FormatV(std::string_view format, std::span<const LogArg> args) {
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    store.reserve(args.size(), 0);
    for (const LogArg& arg : args) {
        std::visit(
            [&store](const auto& v) {
                using V = std::remove_cvref_t<decltype(v)>;
                // The views outlive the vformat call below, so no copy is needed.
                if constexpr (std::is_same_v<V, std::string_view>)
                    store.push_back(fmt::string_view(v.data(), v.size()));
                else if constexpr (std::is_same_v<V, std::string>)
                    store.push_back(std::cref(v));
                else
                    store.push_back(v);
            },
            arg);
    }
    // A bad format string or a missing argument must not throw out of a log call. The raw format
    // text comes back with the error appended, so the message is still recognisable.
    try {
        return fmt::vformat(fmt::string_view(format.data(), format.size()), store);
    } catch (const std::exception& e) {
        std::string out(format);
        out += " [format error: ";
        out += e.what();
        out += ']';
        return out;
    }
}

// Returns true once per key for the life of this log, which lets a caller report a recurring
// problem a single time.
bool Log::FirstTime(std::string_view key) {
    if (seenKeys_.find(key) != seenKeys_.end()) return false;
    seenKeys_.emplace(key);
    return true;
}

void Log::Write(LogLevel level, std::string_view message) {
    if (console_) {
        const std::string_view name = LogLevelName(level);
        std::string line;
        // The 4 covers both brackets, the space and the newline. The line is built whole so that
        // it goes out in one write.
        line.reserve(name.size() + message.size() + 4);
        line += '[';
        line += name;
        line += "] ";
        line += message;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    sinks_.SafeInvoke(level, message);
}

LogCapture::LogCapture(Log& log)
    : handle_(log.AddSink([this](LogLevel level, std::string_view text) {
          // The text arrives as a view, so it is copied to outlast the call.
          lines_.push_back({level, std::string(text)});
      })) {}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

// Level and text must match on the same line. An empty text matches every line of that level.
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

std::size_t LogCapture::Count(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace host
