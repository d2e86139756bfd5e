/*
 * Keeps a light in the host's RenderRegistry while it is enabled; registered_ tells the destructor
 * whether an entry is left to remove.
 */
#include "host/render/Light.h"

#include "host/core/Host.h"
#include "host/render/RenderRegistry.h"

namespace host {

Light::~Light() {
    if (registered_) GetHost().Statics<RenderRegistry>().lights.Remove(this);
}

void Light::OnEnable() {
    GetHost().Statics<RenderRegistry>().lights.Add(this);
    registered_ = true;
}

void Light::OnDisable() {
    GetHost().Statics<RenderRegistry>().lights.Remove(this);
    registered_ = false;
}

}  // namespace host
