#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "foundation/DamageableObject.h"
#include "host/audio/AudioClip.h"
#include "host/core/Ref.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleEmitter.h"

namespace Zorvan {

// A breakable pane: when its health runs out it shows its broken material (or vanishes), throws
// its shards and plays its breaking sound, once. Lamps are panes that can be lit.
class GlassDO : public DamageableObject {
public:
    host::AssetRef<host::Material> BrokenGlassMaterial;  // none: the glass vanishes
    host::Ref<host::ParticleEmitter> ShardsParticles;    // hidden until the pane breaks
    int GlassMaterialIndex = 0;                          // the glass's slot in the renderer's list
    host::AssetRef<host::AudioClip> DestroyClip;

    static constexpr auto Fields() {
        return std::tuple_cat(DamageableObject::Fields(),
                              host::FieldList(ZORVAN_FIELD(GlassDO, BrokenGlassMaterial),
                                              ZORVAN_FIELD(GlassDO, ShardsParticles),
                                              ZORVAN_FIELD(GlassDO, GlassMaterialIndex).AtLeast(0),
                                              ZORVAN_FIELD(GlassDO, DestroyClip)));
    }

    // ---- Run-time state ----
    host::Ref<host::MeshRenderer> Renderer;                  // on the same node; none is allowed
    std::vector<std::shared_ptr<host::Material>> Materials;  // the renderer's own list
    std::shared_ptr<host::Material> DefaultGlassMaterial;    // the glass slot as it was at start

    explicit GlassDO(host::Node& node) : DamageableObject(node) {}

    void InitDamageObject() override;
    void DoDeath() override;

protected:
    // The glass slot, clamped to the list; -1 for an empty list.
    int GlassSlot() const;
};

}  // namespace Zorvan
