/*
 * Holds the quality levels and the index of the current one, and raises Changed with that index.
 * The list is never empty and the index stays inside it, because Current reads the entry
 * unchecked.
 */
#include "host/render/QualitySettings.h"

#include <algorithm>

namespace host {

QualitySettings::QualitySettings() {
    levels_ = {
        {"Low", ShadowQuality::Disable, 512, 0, 8, 0.25f, false},
        {"Medium", ShadowQuality::HardOnly, 1024, 40, 16, 0.5f},
        {"High", ShadowQuality::All, 2048, 80, 16, 1},
        {"Ultra", ShadowQuality::All, 4096, 150, 16, 1},
    };
    current_ = 2;
}

std::vector<std::string> QualitySettings::Names() const {
    std::vector<std::string> names;
    for (const auto& l : levels_)
        names.push_back(l.Name);
    return names;
}

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
    const int clamped = std::clamp(index, 0, Count() - 1);
    if (clamped == current_) return;
    current_ = clamped;
    Changed.SafeInvoke(current_);
}

void QualitySettings::SetLevels(std::vector<QualityLevel> levels, int current) {
    if (levels.empty()) return;
    levels_ = std::move(levels);
    current_ = std::clamp(current, 0, Count() - 1);
    // Raised even when the index is unchanged, since the level behind it may now be different.
    Changed.SafeInvoke(current_);
}

}  // namespace host
