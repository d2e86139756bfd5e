/*
 * Places each canvas tree from the top down and records the graphics to draw with their rectangle
 * and canvas. Run clears the previous list, gives each active root canvas a centred rectangle and
 * a map to pixels, and Walk hands both down, replacing them at each node with that node's own. The
 * list holds plain pointers, so RemoveCanvas drops a canvas's entries at once instead of leaving
 * them for the next Run.
 */
#include "host/ui/UiLayout.h"

#include <algorithm>
#include <string>

#include "host/core/Host.h"
#include "host/core/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiGraphic.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSafeArea.h"

namespace host {

namespace {

// Holds the instance id so that each node has its own key for ErrorOnce.
std::string NoRectKey(const Node& node) {
    return "ui-no-rect-" + std::to_string(node.InstanceId());
}

}  // namespace

void UiLayout::AddCanvas(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiLayout::RemoveCanvas(Canvas* canvas) {
    std::erase(canvases_, canvas);
    std::erase_if(order_, [canvas](const Entry& e) { return e.canvas == canvas; });
}

std::vector<Canvas*> UiLayout::SortedCanvases() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases_) {
        const Node* parent = c->GetNode().Parent();
        // The search starts at the parent so that a canvas doesn't find itself. A nested canvas is
        // left out here; Walk reaches its nodes as part of the outer tree and lists them under the
        // outer canvas.
        if (!parent || !parent->GetComponentInParent<Canvas>(true)) roots.push_back(c);
    }
    // Must be stable: canvases A, B, C with orders 1, 0, 1 come out as B, A, C, ties staying as
    // they were added.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->SortOrder < b->SortOrder; });
    return roots;
}

void UiLayout::Run(Host& host) {
    order_.clear();
    const Screen& screen = host.Statics<Screen>();
    const Vector2 screenSize{static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
    for (Canvas* canvas : SortedCanvases()) {
        if (!canvas->IsActiveAndEnabled()) continue;
        const float scale = canvas->ScaleFor(screenSize, screen.Dpi());
        canvas->SetLaidOut(screenSize, scale);
        // The canvas spans the screen, its origin at the centre, one unit `scale` pixels.
        const Vector2 size = screenSize / scale;
        // At 1920 by 1080 and scale 2 this is 960 by 540 from (-480, -270), and the origin maps to
        // pixel (960, 540).
        const Rect rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
        const Affine2 toScreen{scale, 0, 0, scale, screenSize.x * 0.5f, screenSize.y * 0.5f};
        Node& root = canvas->GetNode();
        if (UiRect* r = root.GetComponent<UiRect>()) r->PlaceRoot(rect, toScreen);
        for (UiGraphic* g : root.GetComponents<UiGraphic>())
            if (g->Enabled())
                if (UiRect* r = root.GetComponent<UiRect>()) order_.push_back({g, r, canvas});
        for (std::size_t i = 0; i < root.ChildCount(); ++i)
            Walk(root.GetChild(i), rect, toScreen, *canvas);
    }
}

void UiLayout::Walk(Node& node, const Rect& parentRect, const Affine2& parentToScreen, Canvas& canvas) {
    // Ends the whole branch: nothing below is placed or listed, and rectangles there keep their
    // last placement.
    if (!node.ActiveInHierarchy() || node.IsPendingDestroy()) return;
    Rect rect;
    Affine2 toScreen;
    UiRect* uiRect = node.GetComponent<UiRect>();
    if (uiRect) {
        // Has to come before Place, which reads the anchors that Fit writes.
        if (const UiSafeArea* safe = node.GetComponent<UiSafeArea>(); safe && safe->Enabled())
            UiSafeArea::Fit(*uiRect, parentRect, parentToScreen, node.GetHost().Statics<Screen>().SafeArea());
        uiRect->Place(parentRect, parentToScreen);
        rect = uiRect->LocalRect();
        toScreen = uiRect->LocalToScreen();
    } else {
        // A plain node inside a UI tree groups its children: they anchor to the parent's rectangle,
        // moved, turned and scaled by the node's own transform.
        const Vector3& p = node.LocalPosition();
        const Vector3& s = node.LocalScale();
        const Vector3 x = node.LocalRotation() * Vector3{s.x, 0, 0};
        const Vector3 y = node.LocalRotation() * Vector3{0, s.y, 0};
        toScreen = parentToScreen * Affine2::Columns({x.x, x.y}, {y.x, y.y}, {p.x, p.y});
        // The map above adds the node's offset, so it is taken off here: with the parent's x at
        // -50 and the node at 10, the rectangle starts at -60 and, unturned and unscaled, lands on
        // -50 again.
        rect = Rect(parentRect.x - p.x, parentRect.y - p.y, parentRect.width, parentRect.height);
    }
    for (UiGraphic* g : node.GetComponents<UiGraphic>()) {
        if (!g->Enabled()) continue;
        if (uiRect)
            order_.push_back({g, uiRect, &canvas});
        else
            node.GetHost().GetLog().ErrorOnce(NoRectKey(node),
                                              "[{0}] UI graphic without a UiRect is not drawn", node.Name());
    }
    // Children follow the node's own graphics in the list, so they draw over them, and later
    // siblings over earlier ones.
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Walk(node.GetChild(i), rect, toScreen, canvas);
}

}  // namespace host
