#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/mesh/Mesh.h"
#include "host/physics/MeshCollider.h"
#include "host/wheels/Simd.h"

namespace Zorvan {

// One deformable mesh of a vehicle and its working vertex array.
struct DamageMeshData {
    host::Ref<host::Node> Transform;             // vertex coordinates are in its local space
    host::Ref<host::MeshCollider> MeshCollider;  // follows this mesh; may be none
    bool Damaged = false;                        // a vertex moved in the collision being processed
    std::vector<host::Vector3> Verts;            // working copy; dents write here
    std::shared_ptr<host::Mesh> Mesh;            // the vehicle's own copy that receives Verts

    // Vertices moved since the last upload (the first MovedCount of MovedList), for a normal update
    // limited to the dent, with the triangles around each vertex in ascending order (CSR:
    // TriangleStart[v]..TriangleStart[v + 1] into Triangles), so that a normal summed from them is
    // the one a whole recalculation gives. The lists are sized for every vertex or triangle at once
    // and filled without branches: a dent's pattern defeats the branch predictor.
    std::vector<std::uint8_t> Moved;
    std::vector<int> MovedList;
    int MovedCount = 0;
    std::vector<int> TriangleStart;
    std::vector<int> Triangles;
    std::vector<std::uint8_t> TriangleTouched;  // per triangle: listed in Redo by this upload
    std::vector<int> Redo;                      // triangles whose face this upload redoes
    // Per triangle: its area-weighted normal (x, y, z, 0), from the first dent on.
    std::vector<host::simd::F4> Faces;

    // The vertices by where they were at start, in cells of a coarse grid, so a contact visits only
    // the cells near it; Drift bounds how far any vertex has moved since (so how far to look).
    host::Vector3 GridMin;
    float CellSize = 1;
    int GridX = 1, GridY = 1, GridZ = 1;
    std::vector<int> CellStart;  // GridX * GridY * GridZ + 1
    std::vector<int> CellVerts;
    std::vector<host::Vector3> Origin;
    float Drift = 0;
};

}  // namespace Zorvan
