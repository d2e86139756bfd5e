/*
 * Rebuilds the draw list on each LateFrame event: layout first, since graphics read their placed
 * rectangles, then each listed graphic adds its quads.
 */
#include "host/ui/UiSystem.h"

#include "host/core/Host.h"
#include "host/core/Screen.h"
#include "host/ui/UiFont.h"
#include "host/ui/UiGraphic.h"
#include "host/ui/UiLayout.h"

namespace host {

UiSystem::UiSystem(Host& host) : host_(host) {
    late_ = host.LateFrame.Subscribe([this] { Build(); });
}

UiSystem::~UiSystem() = default;

void UiSystem::Build() {
    UiLayout& layout = host_.Statics<UiLayout>();
    layout.Run(host_);
    // Without this, the quads of earlier builds would pile up.
    list_.Clear();
    const Screen& screen = host_.Statics<Screen>();
    list_.SetScreenSize(screen.Width(), screen.Height());
    const UiBuildContext context{list_, font_.get()};
    for (const UiLayout::Entry& e : layout.DrawOrder())
        e.graphic->Populate(context, *e.rect);
}

}  // namespace host
