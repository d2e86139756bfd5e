#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "host/core/Event.h"

namespace host {

enum class LogLevel { Info, Warning, Error };

// "info", "warning", "error".
std::string_view LogLevelName(LogLevel level);

// One formatting argument. Strings are held as views: they only live for the Format call that
// packed them. std::string is for text made on the way (ToLogString results).
using LogArg =
    std::variant<bool, char, std::int64_t, std::uint64_t, float, double, std::string_view, std::string>;

// Formats "{0} {1}" / "{0:.2f}" placeholders (fmt syntax) against packed arguments. A bad format
// never throws: the raw format comes back followed by " [format error: ...]".
std::string FormatV(std::string_view format, std::span<const LogArg> args);

namespace detail {
// Engine and game types join logging by declaring `std::string ToLogString(const T&)` beside them.
template <class T>
concept HasLogString = requires(const T& v) {
    { ToLogString(v) } -> std::convertible_to<std::string>;
};

template <class>
inline constexpr bool UnsupportedLogArg = false;

template <class T>
LogArg ToLogArg(const T& v) {
    using D = std::remove_cvref_t<T>;
    if constexpr (HasLogString<D>) {
        return LogArg(std::in_place_type<std::string>, ToLogString(v));
    } else if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, char> || std::is_same_v<D, float>) {
        return LogArg(std::in_place_type<D>, v);
    } else if constexpr (std::is_floating_point_v<D>) {
        return LogArg(std::in_place_type<double>, static_cast<double>(v));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        return LogArg(std::in_place_type<std::int64_t>, v);
    } else if constexpr (std::is_integral_v<D>) {
        return LogArg(std::in_place_type<std::uint64_t>, v);
    } else if constexpr (std::is_enum_v<D>) {
        return ToLogArg(static_cast<std::underlying_type_t<D>>(v));
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        return LogArg(std::in_place_type<std::string_view>, v ? std::string_view(v) : "(null)");
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        return LogArg(std::in_place_type<std::string_view>, std::string_view(v));
    } else {
        static_assert(UnsupportedLogArg<D>, "declare std::string ToLogString(const T&) for this type");
    }
}
}  // namespace detail

// fmt-style formatting without fmt in the header: "Time scale: {0}", "{1} before {0}",
// "{0:.2f} km/h". Also used for UI text.
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatV(format, {});
    } else {
        const LogArg packed[] = {detail::ToLogArg(args)...};
        return FormatV(format, packed);
    }
}

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Keeps a sink attached while it lives.
using LogSinkHandle = Subscription;

// The engine log; the host owns one. Lines go to stderr ("[info] message") unless the console is
// switched off, and to every attached sink. Game thread only.
class Log {
public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    template <class... Args>
    void Info(std::string_view format, const Args&... args) {
        Write(LogLevel::Info, Format(format, args...));
    }
    template <class... Args>
    void Warning(std::string_view format, const Args&... args) {
        Write(LogLevel::Warning, Format(format, args...));
    }
    template <class... Args>
    void Error(std::string_view format, const Args&... args) {
        Write(LogLevel::Error, Format(format, args...));
    }

    // The "once" forms write only the first time `key` is seen by this log (missing audio
    // device, a clip that failed to load), and return whether they wrote.
    template <class... Args>
    bool InfoOnce(std::string_view key, std::string_view format, const Args&... args) {
        return WriteOnce(key, LogLevel::Info, format, args...);
    }
    template <class... Args>
    bool WarningOnce(std::string_view key, std::string_view format, const Args&... args) {
        return WriteOnce(key, LogLevel::Warning, format, args...);
    }
    template <class... Args>
    bool ErrorOnce(std::string_view key, std::string_view format, const Args&... args) {
        return WriteOnce(key, LogLevel::Error, format, args...);
    }
    // Marks the key as seen; true the first time.
    bool FirstTime(std::string_view key);

    // Writes `message` as it is, without formatting.
    void Write(LogLevel level, std::string_view message);

    [[nodiscard]] LogSinkHandle AddSink(LogSink sink) { return sinks_.Subscribe(std::move(sink)); }
    void RemoveSink(LogSinkHandle& handle) { handle.Reset(); }

    bool Console() const { return console_; }
    void SetConsole(bool on) { console_ = on; }

private:
    template <class... Args>
    bool WriteOnce(std::string_view key, LogLevel level, std::string_view format, const Args&... args) {
        if (!FirstTime(key)) return false;
        Write(level, Format(format, args...));
        return true;
    }

    Event<LogLevel, std::string_view> sinks_;
    std::set<std::string, std::less<>> seenKeys_;
    bool console_ = true;
};

struct LogLine {
    LogLevel level;
    std::string text;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// Records what a log writes while it lives; for tests.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    std::size_t Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    LogSinkHandle handle_;
};

}  // namespace host
