#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/core/Event.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"

namespace host {

enum class ShadowQuality { Disable, HardOnly, All };
ZORVAN_ENUM(ShadowQuality, Disable, HardOnly, All)

// What one graphics quality level turns on.
struct QualityLevel {
    std::string Name;
    ShadowQuality Shadows = ShadowQuality::All;
    int ShadowResolution = 2048;  // texels per side of the sun's shadow map
    float ShadowDistance = 80;    // m from the camera that shadows reach
    int PixelLightCount = 16;     // point and spot lights shaded per frame (at most 16)
    float ParticleBudget = 1;     // share of authored particle counts emitted (0..1)
    bool Bloom = true;            // emissive colours glow beyond their edges

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(QualityLevel, Name), ZORVAN_FIELD(QualityLevel, Shadows),
                         ZORVAN_FIELD(QualityLevel, ShadowResolution),
                         ZORVAN_FIELD(QualityLevel, ShadowDistance),
                         ZORVAN_FIELD(QualityLevel, PixelLightCount),
                         ZORVAN_FIELD(QualityLevel, ParticleBudget), ZORVAN_FIELD(QualityLevel, Bloom));
    }
};

// The graphics quality levels (host.Statics<QualitySettings>()): "Low", "Medium", "High", "Ultra"
// unless the host is configured otherwise; switchable while the game runs. Starts at "High".
class QualitySettings {
public:
    QualitySettings();
    QualitySettings(const QualitySettings&) = delete;
    QualitySettings& operator=(const QualitySettings&) = delete;

    const std::vector<QualityLevel>& Levels() const { return levels_; }
    std::vector<std::string> Names() const;
    int Count() const { return static_cast<int>(levels_.size()); }
    int GetQualityLevel() const { return current_; }
    // Out-of-range indices are clamped into the list. Raises Changed when the level changes.
    void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    const QualityLevel& Current() const { return levels_[static_cast<std::size_t>(current_)]; }
    // Replaces the levels (an empty list is ignored); the current index is clamped.
    void SetLevels(std::vector<QualityLevel> levels, int current);

    Event<int> Changed;

private:
    std::vector<QualityLevel> levels_;
    int current_ = 0;
};

}  // namespace host
