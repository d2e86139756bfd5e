/*
 * Breaks a vehicle's glass pane. Initialisation keeps the renderer's material list and hides the
 * shards; death swaps the glass slot for the broken material, or hides the pane if there is none,
 * then plays shards and sound.
 */
#include "damage/GlassDO.h"

#include "host/audio/AudioSource.h"
#include "host/core/Node.h"

namespace Zorvan {

int GlassDO::GlassSlot() const {
    if (Materials.empty()) return -1;
    // An index past the end falls back to the last slot: 3 with two materials gives 1. Callers
    // must check for a negative result.
    return GlassMaterialIndex < static_cast<int>(Materials.size()) ? GlassMaterialIndex
                                                                   : static_cast<int>(Materials.size()) - 1;
}

void GlassDO::InitDamageObject() {
    // Runs once, so the list and default material are those of the unbroken pane.
    if (IsInited()) return;
    DamageableObject::InitDamageObject();
    if (ShardsParticles) ShardsParticles->GetNode().SetActive(false);
    Renderer = GetNode().GetComponent<host::MeshRenderer>();
    if (!Renderer) return;
    // The list, not copies of its materials: a pane swaps whole slots, so panes keep sharing until one
    // breaks.
    Materials = Renderer->SharedMaterials();
    if (const int slot = GlassSlot(); slot >= 0)
        DefaultGlassMaterial = Materials[static_cast<std::size_t>(slot)];
}

void GlassDO::DoDeath() {
    DamageableObject::DoDeath();
    if (host::MeshRenderer* renderer = Renderer.Get()) {
        std::shared_ptr<host::Material> broken =
            BrokenGlassMaterial.Empty() ? nullptr : BrokenGlassMaterial.Shared(GetHost());
        if (broken && GlassSlot() >= 0) {
            Materials[static_cast<std::size_t>(GlassSlot())] = std::move(broken);
            renderer->SetMaterials(Materials);
        } else {
            renderer->SetEnabled(false);
        }
    }
    if (ShardsParticles) {
        ShardsParticles->GetNode().SetActive(true);
        ShardsParticles->Play(true);
    }
    // Played at a point in the world, not from a source on the pane.
    if (!DestroyClip.Empty())
        if (std::shared_ptr<host::AudioClip> clip = DestroyClip.Shared(GetHost()))
            host::AudioSource::PlayClipAtPoint(GetHost(), std::move(clip), GetNode().Position(), 1);
}

}  // namespace Zorvan
