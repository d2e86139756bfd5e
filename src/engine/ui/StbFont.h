#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/ui/UiFont.h"

namespace engine {

// A TrueType font rasterised with stb_truetype. Each size bucket (whole pixels up to 32, then
// steps of 4, at most 128) is baked once into its own atlas — Latin-1 plus common punctuation,
// arrows and the euro sign — and kept; other sizes scale the nearest bucket. Font size means the
// em size, as in most engines.
class StbFont final : public host::UiFont {
public:
    static constexpr const char* DefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // nullptr, with the reason in `error`, when the file cannot be read or is not a font.
    static std::shared_ptr<StbFont> Load(const std::filesystem::path& path, std::string* error = nullptr);
    ~StbFont() override;

    const host::UiFontFace& Face(float pixelSize) override;
    // The pixel size a request is baked at.
    static int Bucket(float pixelSize);
    std::size_t BakedFaceCount() const { return faces_.size(); }

private:
    struct Impl;
    explicit StbFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<host::UiFontFace> Bake(int pixelSize) const;

    std::unique_ptr<Impl> impl_;
    std::map<int, std::unique_ptr<host::UiFontFace>> faces_;
};

}  // namespace engine
