#include "input/touch/CustomButton.h"

namespace Zorvan {

bool CustomButton::Pressed() const {
    return IsPointerDown();
}

// The toolkit tracks every pointer; asking it after the event keeps the button inside while a
// second finger still rests on it.
void CustomButton::PointerEnter(const host::UiPointerEventData& data) {
    host::UiButton::PointerEnter(data);
    isPointerInside_ = host::UiButton::IsPointerInside();
}

void CustomButton::PointerExit(const host::UiPointerEventData& data) {
    host::UiButton::PointerExit(data);
    isPointerInside_ = host::UiButton::IsPointerInside();
}

void CustomButton::OnDisable() {
    host::UiButton::OnDisable();
    isPointerInside_ = false;
}

}  // namespace Zorvan
