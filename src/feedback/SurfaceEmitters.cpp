#include "feedback/SurfaceEmitters.h"

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/reflect/Resources.h"

namespace Zorvan {

host::ParticleEmitter* SurfaceEmitters::Get(host::Host& host,
                                            const host::TemplateRef<host::ParticleEmitter>& ref) {
    if (ref.Empty()) return nullptr;
    if (!parent_) {
        // The old scene took its instances with it; failures are worth a new try too.
        instances_.clear();
        parent_ = &host.CreateNode("Surface effects");
    }
    auto [it, inserted] = instances_.try_emplace(ref.Key());
    if (inserted) it->second = host::Instantiate(host, ref, parent_.Get());
    return it->second.Get();
}

}  // namespace Zorvan
