#include <gtest/gtest.h>

#include "content/UiSprites.h"

namespace {

struct Probe {
    const char* sprite;
    int x, y;
    float alpha;
};

// Inside, outside and the hole of each shape, so a sign slip in a distance function shows.
TEST(UiSprites, ShapesCoverWhatTheirNamesSay) {
    const Probe probes[] = {
        {"disc", 64, 64, 1},      {"disc", 1, 1, 0},      {"disc", 64, 126, 1},
        {"ring", 64, 64, 0},      {"ring", 64, 120, 1},   {"ring", 2, 2, 0},
        {"roundrect", 64, 64, 1}, {"roundrect", 1, 1, 0}, {"roundrect", 64, 1, 1},
    };
    for (const Probe& p : probes) {
        auto t = content::MakeSprite(p.sprite);
        ASSERT_TRUE(t) << p.sprite;
        EXPECT_NEAR(t->GetPixel(p.x, p.y).a, p.alpha, 0.01f) << p.sprite << " at " << p.x << "," << p.y;
        EXPECT_EQ(t->GetPixel(p.x, p.y).r, 1.0f);
    }
    EXPECT_EQ(content::MakeSprite("star"), nullptr);
}

}  // namespace
