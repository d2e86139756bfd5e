#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/RunZorvan.h"
#include "content/BodyParams.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    // Per process: suites of other checkouts may run beside this one.
    fs::path path = fs::temp_directory_path() / ("zorvan-gallery-" + std::to_string(::getpid()));
    TempDir() { fs::remove_all(path); }
    ~TempDir() { fs::remove_all(path); }
};

// Pixels in the picture's lower half that are near black (tyres), and pixels of the paint's colour.
void CountPixels(const fs::path& png, int& tyre, int& paint, bool (*isPaint)(const unsigned char*)) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr) << png;
    tyre = paint = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
            if (y > h / 2 && p[0] < 30 && p[1] < 30 && p[2] < 30) ++tyre;
            if (isPaint(p)) ++paint;
        }
    stbi_image_free(data);
}

}  // namespace

TEST(GalleryRender, EveryStyleAndBodiedTemplateFromThreeSides) {
    TempDir out;
    const auto r = app_test::RunZorvan({"--assets", (fs::path(ZORVAN_SOURCE_DIR) / "assets").string(),
                                        "gallery", "--out", out.path.string(), "--size", "320x200"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(out.path / "index.html");
    std::stringstream html;
    html << in.rdbuf();
    for (content::BodyStyle style : content::AllBodyStyles)
        for (const char* view : {"front", "side", "rear"}) {
            const std::string file = "style_" + std::string(host::EnumName(style)) + "_" + view + ".png";
            EXPECT_TRUE(fs::exists(out.path / file)) << file;
            EXPECT_NE(html.str().find(file), std::string::npos) << file;
        }
    // The shipped sample template wears a body, so it is in the gallery too.
    EXPECT_TRUE(fs::exists(out.path / "car_body_sample_side.png"));
    // From the side the saloon's paint fills the frame and its tyres show under the body. (The
    // lower body tucking in under the bumpers and sills is paint in shadow: about 3100 lit paint
    // pixels, 3500 before it tucked.)
    int tyre = 0, paint = 0;
    CountPixels(out.path / "style_Saloon_side.png", tyre, paint,
                [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 40; });
    EXPECT_GT(paint, 320 * 200 / 24);
    EXPECT_GT(tyre, 950);  // about 1250 with the arches cut, 700 with the wheels hidden under the sills
}

TEST(GalleryRender, BadOptions) {
    EXPECT_EQ(app_test::RunZorvan({"gallery", "--out", "/tmp", "--size", "big"}).code, 2);
    const fs::path file = fs::temp_directory_path() / ("zorvan-gallery-file-" + std::to_string(::getpid()));
    std::ofstream(file) << "not a folder";
    EXPECT_EQ(app_test::RunZorvan({"gallery", "--out", file.string()}).code, 2);
    fs::remove(file);
}
