/*
 * Checks the host logger, from turning a format string and arguments into text to delivering that
 * text to captures, sinks and the console. The formatting tests call Format directly, while the
 * rest write through a Log and read back what a LogCapture, a custom sink or the redirected stderr
 * received. Lifetimes matter here: captures and sink handles may end before or after the log they
 * were attached to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Log.h"

namespace demo {
// The table below expects "6500 rpm" for this type, the text ToLogString builds. That function
// sits in the same namespace, where argument-dependent lookup can find it.
struct Rpm {
    int value;
};
std::string ToLogString(const Rpm& r) {
    return std::to_string(r.value) + " rpm";
}
// Has no ToLogString, so the expected text is the underlying number, -1 for Reverse.
enum class Gear { Reverse = -1, Neutral = 0 };
}  // namespace demo

using host::Format;
using host::Log;
using host::LogCapture;
using host::LogLevel;

TEST(LogFormatTest, FormatsArgumentsByNumber) {
    const std::string owned = "owned";
    const std::string_view view = "view";
    const char* null = nullptr;
    struct Case {
        std::string actual, expected;
    };
    for (const Case& c : std::vector<Case>{
             {Format("{1} {0}", "world", "hello"), "hello world"},
             {Format("{0}-{0}", 7), "7-7"},
             {Format("Time scale: {0}", 0.5f), "Time scale: 0.5"},
             {Format("{0}", 0.1f), "0.1"},  // kept float: as double it would print 0.10000000149011612
             {Format("{0}", 0.1), "0.1"},
             {Format("{0:.2f} km/h", 12.3456f), "12.35 km/h"},
             {Format("{0} {1} {2}", true, 'x', std::uint8_t{200}), "true x 200"},
             {Format("{0} {1}", INT64_MIN, UINT64_MAX), "-9223372036854775808 18446744073709551615"},
             {Format("{0}/{1}/{2}", owned, view, null), "owned/view/(null)"},
             {Format("{0} in {1}", demo::Rpm{6500}, demo::Gear::Reverse), "6500 rpm in -1"},
             {Format("{{literal}}"), "{literal}"},
         })
        EXPECT_EQ(c.actual, c.expected);
}

TEST(LogFormatTest, BadFormatsAreReportedNotThrown) {
    // In order: an index past the only argument, an unclosed brace, an integer spec on text, a
    // stray brace and an index that is not a number.
    for (std::string_view bad : {"{1}", "{0", "{0:d}", "}", "{x}"}) {
        std::string out;
        EXPECT_NO_THROW(out = Format(bad, "text"));
        // rfind with position 0 can match only at the start, so the result must begin with the bad
        // format itself.
        EXPECT_EQ(out.rfind(std::string(bad) + " [format error: ", 0), 0u) << out;
        EXPECT_EQ(out.back(), ']') << out;
    }
}

// Each test gets a new Log, so keys and sinks left by one test cannot affect another.
class LogTest : public ::testing::Test {
protected:
    LogTest() { log.SetConsole(false); }
    Log log;
};

TEST_F(LogTest, CaptureRecordsLevelsAndTextWhileAttached) {
    {
        // The inner scope ends the capture before the log does, which sets up the write after it.
        LogCapture capture(log);
        log.Info("Loaded {0} cars", 61);
        // 40.25 is exact in binary, so one decimal is a true tie and goes to the even digit: 40.2.
        log.Warning("Slow frame {0:.1f} ms", 40.25);
        log.Error("Missing clip '{0}'", "horn");
        // Write takes finished text, so the braces survive.
        log.Write(LogLevel::Error, "raw {0} text");
        // A bad format is still recorded at its own level, making this the third Error line.
        log.Error("{2}", 1);

        ASSERT_EQ(capture.Lines().size(), 5u);
        EXPECT_EQ(capture.Lines()[0].text, "Loaded 61 cars");
        EXPECT_EQ(capture.Lines()[1].text, "Slow frame 40.2 ms");
        EXPECT_EQ(capture.Lines()[3].text, "raw {0} text");
        EXPECT_EQ(capture.Count(LogLevel::Info), 1u);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
        EXPECT_EQ(capture.Count(LogLevel::Error), 3u);
        EXPECT_TRUE(capture.Contains("'horn'"));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "format error"));
        EXPECT_FALSE(capture.Contains(LogLevel::Info, "horn"));
        capture.Clear();
        EXPECT_TRUE(capture.Lines().empty());
    }
    // Detached with its capture: writing afterwards touches nothing.
    log.Info("after");
}

TEST_F(LogTest, SinksCanBeRemovedAndOutliveTheirLog) {
    // The sink holds a reference to this vector, so it is declared first and destroyed last.
    std::vector<std::string> seen;
    auto sink = log.AddSink([&](LogLevel, std::string_view text) { seen.emplace_back(text); });
    log.Info("one");
    log.RemoveSink(sink);
    log.Info("two");
    EXPECT_EQ(seen, std::vector<std::string>{"one"});

    auto orphan = std::make_unique<Log>();
    LogCapture capture(*orphan);
    auto late = orphan->AddSink([](LogLevel, std::string_view) {});
    orphan.reset();  // the handles now point at nothing and must still destroy cleanly
}

TEST_F(LogTest, OnceWritesOnlyTheFirstTimeAKeyIsSeen) {
    LogCapture capture(log);
    for (int i = 0; i < 3; ++i) {
        log.ErrorOnce("audio", "No audio device ({0}); running muted", i);
        log.InfoOnce("scene", "Scene {0} loaded", i);
    }
    // The return value tells whether the line was written; a key used up at one level is used up
    // for the others.
    EXPECT_FALSE(log.WarningOnce("audio", "different level, same key"));
    EXPECT_TRUE(log.WarningOnce("other", "fresh key"));
    // One line each for "audio", "scene" and "other".
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].text, "No audio device (0); running muted");
    EXPECT_EQ(capture.Lines()[1].text, "Scene 0 loaded");

    Log fresh;  // keys belong to one log, not the process
    fresh.SetConsole(false);
    // Asking also claims the key, so the second call returns false.
    EXPECT_TRUE(fresh.FirstTime("audio"));
    EXPECT_FALSE(fresh.FirstTime("audio"));
}

TEST_F(LogTest, ConsoleLinesCarryTheLevel) {
    log.SetConsole(true);
    ::testing::internal::CaptureStderr();
    log.Info("ready");
    log.Error("broken {0}", 2);
    // Switched off before the warning, which therefore must not appear in the exact comparison
    // below.
    log.SetConsole(false);
    log.Warning("hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] ready\n[error] broken 2\n");
}
