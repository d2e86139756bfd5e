#include "game/QualitySwitch.h"

#include <string>

#include "foundation/MathExtentions.h"
#include "host/core/Host.h"
#include "host/core/Prefs.h"
#include "host/render/QualitySettings.h"
#include "host/ui/UiButton.h"

int QualitySwitch::QualityIndex() const {
    host::Host& h = GetHost();
    return h.GetPrefs().GetInt("Quality", h.Statics<host::QualitySettings>().GetQualityLevel());
}

void QualitySwitch::SetQualityIndex(int index) {
    GetHost().GetPrefs().SetInt("Quality", index);
}

void QualitySwitch::Start() {
    if (auto* button = GetNode().GetComponent<host::UiButton>())
        click_ = button->OnClick.Subscribe([this] { OnClick(); });
    Apply();
}

void QualitySwitch::OnClick() {
    const int count = GetHost().Statics<host::QualitySettings>().Count();
    SetQualityIndex(MathExtentions::Repeat(QualityIndex() + 1, 0, count - 1));
    Apply();
}

// A stored level beyond the host's list (the list shrank) is clamped by the host, and the text
// names the level actually in use.
void QualitySwitch::Apply() {
    auto& quality = GetHost().Statics<host::QualitySettings>();
    quality.SetQualityLevel(QualityIndex());
    if (CurrentFpsText) CurrentFpsText->Text = "Quality: " + quality.Current().Name;
}
