/*
 * Replays the UI's quads into the renderer's 2-D batch, changing texture only when a quad's
 * differs from the one before. The overlay callback looks the UI service up on each call and draws
 * nothing without one; it keeps a reference to the host, which must outlive it.
 */
#include "engine/ui/UiOverlay.h"

#include "engine/render/Batch2D.h"
#include "engine/render/Renderer.h"
#include "host/core/Host.h"
#include "host/ui/UiDrawList.h"
#include "host/ui/UiSystem.h"

namespace engine {

void DrawUi(const host::UiDrawList& list, Batch2D& batch) {
    // Matches the null texture set next, so leading quads with texture 0 need no change.
    std::uint32_t bound = 0;
    batch.SetTexture(nullptr);
    for (const host::UiQuad& q : list.Quads()) {
        if (q.texture != bound) {
            batch.SetTexture(list.SharedTexture(q.texture));
            bound = q.texture;
        }
        batch.Quad(q.position, q.uv, q.color);
    }
}

void ConnectUiOverlay(Renderer& renderer, host::Host& host) {
    renderer.SetOverlay([&host](Batch2D& batch) {
        if (const host::UiSystem* ui = host.Service<host::UiSystem>()) DrawUi(ui->DrawList(), batch);
    });
}

}  // namespace engine
