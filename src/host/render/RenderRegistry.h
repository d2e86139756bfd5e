#pragma once

#include <algorithm>
#include <vector>

namespace host {

class Camera;
class Light;
class MeshRenderer;
class ParticleEmitter;
class Terrain;
class TrailRenderer;
class RenderSettings;

// The drawable components that are enabled and active, per host (host.Statics<RenderRegistry>()),
// in the order they were enabled: renderers read these lists instead of walking the scene. Each
// component adds itself in OnEnable and leaves in OnDisable.
class RenderRegistry {
public:
    template <class T>
    class List {
    public:
        const std::vector<T*>& Items() const { return items_; }
        void Add(T* item) {
            if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
        }
        void Remove(T* item) { std::erase(items_, item); }

    private:
        std::vector<T*> items_;
    };

    List<MeshRenderer> renderers;
    List<Camera> cameras;
    List<Light> lights;
    List<TrailRenderer> trails;
    List<ParticleEmitter> emitters;
    List<Terrain> terrains;
    List<RenderSettings> settings;
};

}  // namespace host
