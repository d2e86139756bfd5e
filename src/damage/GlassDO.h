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

// Breakable glass: when its health runs out it shows the broken material (or vanishes), lets a
// burst of shards fly and plays its breaking sound. Lamps are glass too and build on this.
class GlassDO : public DamageableObject {
public:
    host::AssetRef<host::Material> BrokenGlassMaterial;  // none: the glass vanishes
    host::Ref<host::ParticleEmitter> ShardsParticles;    // hidden until the glass breaks
    int GlassMaterialIndex = 0;                          // the glass slot of the renderer's materials
    host::AssetRef<host::AudioClip> DestroyClip;

    static constexpr auto Fields() {
        return std::tuple_cat(DamageableObject::Fields(),
                              host::FieldList(ZORVAN_FIELD(GlassDO, BrokenGlassMaterial),
                                              ZORVAN_FIELD(GlassDO, ShardsParticles),
                                              ZORVAN_FIELD(GlassDO, GlassMaterialIndex).AtLeast(0),
                                              ZORVAN_FIELD(GlassDO, DestroyClip)));
    }

    // Set at initialisation.
    host::Ref<host::MeshRenderer> Renderer;
    std::vector<std::shared_ptr<host::Material>> Materials;  // the renderer's list, edited on death
    std::shared_ptr<host::Material> DefaultGlassMaterial;

    explicit GlassDO(host::Node& node) : DamageableObject(node) {}

    void InitDamageObject() override;
    void DoDeath() override;
};

}  // namespace Zorvan
