#include "damage/GlassDO.h"

#include "host/audio/AudioSource.h"
#include "host/core/Host.h"
#include "host/core/Node.h"

namespace Zorvan {

void GlassDO::InitDamageObject() {
    if (IsInited()) return;
    DamageableObject::InitDamageObject();
    if (host::ParticleEmitter* shards = ShardsParticles.Get()) shards->GetNode().SetActive(false);
    Renderer = GetNode().GetComponent<host::MeshRenderer>();
    if (host::MeshRenderer* renderer = Renderer.Get()) {
        // The shared list: the renderer gets a list of its own only when the glass breaks, so
        // intact panes keep sharing their materials (and drawing together).
        Materials = renderer->SharedMaterials();
        if (GlassMaterialIndex >= 0 && static_cast<std::size_t>(GlassMaterialIndex) < Materials.size())
            DefaultGlassMaterial = Materials[static_cast<std::size_t>(GlassMaterialIndex)];
    }
}

void GlassDO::DoDeath() {
    DamageableObject::DoDeath();
    if (host::MeshRenderer* renderer = Renderer.Get()) {
        std::shared_ptr<host::Material> broken = BrokenGlassMaterial.Shared(GetHost());
        const auto slot = static_cast<std::size_t>(GlassMaterialIndex);
        if (broken && slot < Materials.size()) {
            Materials[slot] = std::move(broken);
            renderer->SetMaterials(Materials);
        } else if (!broken) {
            renderer->SetEnabled(false);
        }
    }
    if (host::ParticleEmitter* shards = ShardsParticles.Get()) {
        shards->GetNode().SetActive(true);
        shards->Play();
    }
    if (!DestroyClip.Empty())
        host::AudioSource::PlayClipAtPoint(GetHost(), DestroyClip.Shared(GetHost()), GetNode().Position());
}

}  // namespace Zorvan
