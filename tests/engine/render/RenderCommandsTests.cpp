/*
 * Checks that ParseSize accepts only a complete width-by-height text and that Play, started with
 * no display, returns an error code and prints a reason.
 */
#include "engine/render/RenderCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/TestHost.h"

namespace {

TEST(RenderCommands, SizesParseAsWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    for (const Case c :
         {Case{"1280x720", true, 1280, 720}, Case{"64X48", true, 64, 48}, Case{"1x1", true, 1, 1},
          Case{"0x720", false, 0, 0}, Case{"1280", false, 0, 0}, Case{"1280x", false, 0, 0},
          Case{"x720", false, 0, 0}, Case{"12 80x720", false, 0, 0}, Case{"1280x720px", false, 0, 0},
          Case{"-5x5", false, 0, 0}, Case{"99999x10", false, 0, 0}}) {
        // A rejected text must leave both at 0, even when one half is valid, as the 1280 in
        // "1280x" is.
        int w = 0, h = 0;
        EXPECT_EQ(engine::ParseSize(c.text, w, h), c.ok) << c.text;
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

// Restores an environment variable on the way out.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        // Copied into a string because the pointer from getenv may not survive the unsetenv below.
        if (const char* v = std::getenv(name)) old_ = v;
        unsetenv(name);
    }
    ~EnvVar() {
        // A variable that was not set before is left unset.
        if (old_) setenv(name_, old_->c_str(), 1);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(RenderCommands, PlayWithoutADisplayExplainsAndFails) {
    EnvVar display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    test::TestHost t;
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine::Play(t.host, {}), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zorvan play: no display (set DISPLAY or use 'zorvan run')\n");
}

}  // namespace
