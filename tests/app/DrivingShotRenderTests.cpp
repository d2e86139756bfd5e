#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/RunZorvan.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

class Png {
public:
    explicit Png(const fs::path& path) { data_ = stbi_load(path.string().c_str(), &w_, &h_, &n_, 3); }
    ~Png() { stbi_image_free(data_); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool Ok() const { return data_ != nullptr; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // x from the left, y from the top, as the file stores rows.
    Rgb At(int x, int y) const {
        const unsigned char* p = data_ + (static_cast<std::size_t>(y) * w_ + x) * 3;
        return {p[0], p[1], p[2]};
    }
    // Pixels of the box [x0, x1) x [y0, y1) for which `pick` holds.
    template <class Pick>
    int Count(int x0, int y0, int x1, int y1, Pick pick) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pick(At(x, y)) ? 1 : 0;
        return n;
    }

private:
    unsigned char* data_ = nullptr;
    int w_ = 0, h_ = 0, n_ = 0;
};

bool Grey(Rgb c) {
    return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 16 && c.r > 40 && c.r < 140;
}
bool CarBlue(Rgb c) {
    return c.b > c.r + 60 && c.b > c.g + 40;
}
bool Glyph(Rgb c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The driving scene drawn offscreen as the game draws it: the player's car seen from the chase
// camera on the road, with the HUD's numbers over it.
TEST(DrivingShotRender, ShowsTheCarTheRoadAndTheHud) {
    const fs::path dir = fs::temp_directory_path() / ("zorvan-driving-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "drive.json") << R"([{"t": 0, "Vertical": 1}])";
    const fs::path out = dir / "shot.png";
    const app_test::Result r =
        app_test::RunZorvan({"--assets", (fs::path(ZORVAN_SOURCE_DIR) / "assets").string(), "--input",
                             (dir / "drive.json").string(), "screenshot", "proving_ground", "--frames", "180",
                             "--size", "640x360", "--out", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;

    Png png(out);
    ASSERT_TRUE(png.Ok());
    ASSERT_EQ(png.Width(), 640);
    ASSERT_EQ(png.Height(), 360);
    const Rgb sky = png.At(320, 10);
    EXPECT_GT(sky.b, sky.r + 30) << "sky at the top";
    EXPECT_GT(png.Count(0, 300, 400, 360, Grey), 400 * 60 / 2) << "asphalt under the car";
    EXPECT_GT(png.Count(160, 150, 480, 330, CarBlue), 4000) << "the sedan in the middle";
    // The cluster sits at the bottom right (300 UI units at half scale): the speed digits under
    // its centre and the gear number in its ring.
    EXPECT_GT(png.Count(520, 290, 570, 315, Glyph), 40) << "speed digits";
    fs::remove_all(dir);
}

}  // namespace
