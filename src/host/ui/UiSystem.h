#pragma once

#include <memory>

#include "host/core/Event.h"
#include "host/ui/UiDrawList.h"

namespace host {

class Host;
class UiFont;

// Lays the UI out after every LateUpdate (Host::LateFrame) and builds the frame's draw list:
// canvases in sort order, each tree in hierarchy order. It runs the same with or without a window
// (host.Service<UiSystem>()); the renderer draws DrawList() in one pass over everything else.
class UiSystem {
public:
    explicit UiSystem(Host& host);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The typeface of every UiText; without one, text lays out nothing and measures 0.
    void SetFont(std::shared_ptr<UiFont> font) { font_ = std::move(font); }
    UiFont* Font() const { return font_.get(); }

    // Layout and draw list now (LateFrame calls this).
    void Build();
    const UiDrawList& DrawList() const { return list_; }

private:
    Host& host_;
    Subscription late_;
    std::shared_ptr<UiFont> font_;
    UiDrawList list_;
};

}  // namespace host
