/*
 * Projects the world point through a camera each late update, anchors the rectangle there and
 * switches the graphics on or off to match.
 */
#include "hud/WorldLabel.h"

#include "host/render/Camera.h"
#include "host/ui/UiGraphic.h"

void WorldLabel::LateUpdate() {
    auto* rect = GetNode().GetComponent<host::UiRect>();
    if (!rect) return;
    const host::Node& target = Target ? *Target : GetNode();
    const host::Vector3 point = target.Position() + host::Vector3(0, Offset, 0);
    const host::Camera* camera = host::Camera::Main(GetHost());
    if (!camera) {
        const auto cameras = host::Camera::AllCameras(GetHost());
        if (!cameras.empty()) camera = cameras.front();
    }
    bool visible = false;
    if (camera) {
        const host::Vector3 v = camera->WorldToViewportPoint(point);
        // Viewport 0 to 1 spans the screen; the margin keeps x = 1.1 but hides 1.3.
        visible = v.z > 0 && v.z < MaxDistance && v.x > -0.2f && v.x < 1.2f && v.y > -0.2f && v.y < 1.2f;
        if (visible) {
            rect->AnchorMin = rect->AnchorMax = host::Vector2(v.x, v.y);
            rect->SetAnchoredPosition({0, 0});
        }
    }
    // Only the graphics are switched, so this component keeps running and can show them again.
    for (auto* graphic : GetNode().GetComponentsInChildren<host::UiGraphic>(true))
        if (graphic->Enabled() != visible) graphic->SetEnabled(visible);
}
