#pragma once

namespace host {

class ComponentRegistry;

// The UI toolkit and the animator: Canvas, UiRect, UiImage, UiText, UiButton, Animator.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace host
