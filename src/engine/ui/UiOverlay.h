#pragma once

namespace host {
class Host;
class UiDrawList;
}  // namespace host

namespace engine {

class Batch2D;
class Renderer;

// Copies the UI's quads, in order, into a renderer's 2-D pass.
void DrawUi(const host::UiDrawList& list, Batch2D& batch);
// Makes the renderer draw the host's UI (host::UiSystem's list) over every frame it draws.
void ConnectUiOverlay(Renderer& renderer, host::Host& host);

}  // namespace engine
