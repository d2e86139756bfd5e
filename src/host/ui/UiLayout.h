#pragma once

#include <vector>

#include "host/math/Affine2.h"
#include "host/math/Rect.h"

namespace host {

class Canvas;
class Host;
class Node;
class UiGraphic;
class UiRect;

// The UI trees of one host (host.Statics<UiLayout>()): the enabled canvases, and the layout pass
// that places every UiRect, parents first, and lists the graphics in drawing order. Both UI
// services run it (before pointer events and before drawing); it is cheap and gives the same
// result however often it runs.
class UiLayout {
public:
    struct Entry {
        UiGraphic* graphic;
        UiRect* rect;
        Canvas* canvas;
    };

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // Root canvases (no canvas above them) in drawing order: SortOrder, then enable order.
    std::vector<Canvas*> SortedCanvases() const;

    // Places every rectangle under the enabled canvases for the screen (host.Statics<Screen>()).
    void Run(Host& host);
    // The last run's graphics, bottom first. Valid until the frame's destroy queue runs.
    const std::vector<Entry>& DrawOrder() const { return order_; }

private:
    void Walk(Node& node, const Rect& parentRect, const Affine2& parentToScreen, Canvas& canvas);

    std::vector<Canvas*> canvases_;  // enable order
    std::vector<Entry> order_;
};

}  // namespace host
