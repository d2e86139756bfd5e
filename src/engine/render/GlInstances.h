#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

#include "engine/render/GlObjects.h"
#include "host/math/Color.h"
#include "host/math/Matrix4x4.h"

namespace engine {

// Inverse transpose of the upper 3x3, for normals under non-uniform scale; column-major.
void NormalMatrix(const host::Matrix4x4& m, float out[9]);

// The "Instances" uniform block (binding point 1): the world and normal matrices of the objects one
// instanced draw covers, read by gl_InstanceID. A pass fills it for all its draws, uploads it once
// and binds each draw's range. The first instance is always the identity, for geometry already in
// world space (and terrains, whose shadow draws share the casters' program). The normal matrix's
// three spare lanes carry an emission colour; a negative red there means the material's.
class GlInstanceBuffer {
public:
    static constexpr int MaxPerDraw = 128;  // the block's array length in the shaders
    static constexpr int FloatsPerInstance = 28;
    static constexpr std::size_t BlockBytes = MaxPerDraw * FloatsPerInstance * sizeof(float);

    // With the context current.
    void Init();
    // Empties the buffer down to the identity instance.
    void Clear();
    // Where the next draw's instances begin (bytes, aligned as the driver asks).
    std::size_t Start();
    // `emission`: the object's own (a lamp's), instead of its material's.
    void Add(const host::Matrix4x4& world, const host::Color* emission = nullptr);
    void Upload();
    // Binds a whole block's range from `offset`; 0 is the identity instance.
    void Bind(std::size_t offset) const;

private:
    GlBuffer ubo_;
    std::vector<float> data_;
    std::size_t alignFloats_ = 4;
    std::size_t capacity_ = 0;
};

}  // namespace engine
