/*
 * Checks the geometry that a mesh derives from its vertices and triangles, and how mesh filters
 * share a mesh until one asks for its own. The mesh tests change plain vertex and index lists and
 * then call a recalculation, since the derived normals and bounds are read only after it. The
 * filter test gives one mesh to two nodes and uses pointer comparisons to see when a copy is made.
 */
#include "host/mesh/Mesh.h"

#include <gtest/gtest.h>

#include "host/core/Host.h"
#include "host/mesh/MeshFilter.h"

namespace {

using host::Vector3;

// A unit quad in the x/y plane facing -z (clockwise seen from -z), plus a vertex no face uses.
host::Mesh Quad() {
    host::Mesh m("quad");
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {5, 5, 5}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

TEST(Mesh, NormalsFollowTheWindingAndSkipBadTriangles) {
    host::Mesh m = Quad();
    m.triangles.insert(m.triangles.end(), {0, 1, 99});  // names a missing vertex
    const auto before = m.Revision();
    m.RecalculateNormals();
    // Recalculating raises the revision, so a user of the mesh can notice the change by comparing
    // numbers.
    EXPECT_GT(m.Revision(), before);
    ASSERT_EQ(m.normals.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(host::Approximately(m.normals[i], {0, 0, -1})) << i;
    // Vertex 4 belongs to no face, so nothing is summed for it and its normal stays zero instead
    // of becoming NaN.
    EXPECT_EQ(m.normals[4], Vector3());
}

TEST(Mesh, NormalsAreAreaWeighted) {
    host::Mesh m;
    // Vertex 0 is shared by a large face in the x/z plane and a small one in the x/y plane.
    m.vertices = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    m.triangles = {0, 1, 2, 0, 3, 4};
    m.RecalculateNormals();
    // The unnormalised cross products carry the weight: (0, 16, 0) + (0, 0, 1) leans almost wholly
    // to y, where equal weights would give a 45 degree normal.
    const Vector3 big = Cross(m.vertices[1], m.vertices[2]);    // length 16
    const Vector3 small = Cross(m.vertices[3], m.vertices[4]);  // length 1
    EXPECT_TRUE(host::Approximately(m.normals[0], (big + small).Normalized()));
}

TEST(Mesh, BoundsCoverTheVertices) {
    host::Mesh m = Quad();
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds.Min(), Vector3(0, 0, 0));
    // The vertex at (5, 5, 5) counts although no triangle uses it.
    EXPECT_EQ(m.bounds.Max(), Vector3(5, 5, 5));
    m.Clear();
    // With no vertices left the box collapses to zero size rather than keeping its old extent.
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds.Size(), Vector3());
}

TEST(MeshFilter, InstanceIsAPrivateCopyMadeOnce) {
    host::Host host;
    auto shared = std::make_shared<host::Mesh>(Quad());
    auto* f1 = host.CreateNode("a").AddComponent<host::MeshFilter>();
    auto* f2 = host.CreateNode("b").AddComponent<host::MeshFilter>();
    f1->SetSharedMesh(shared);
    f2->SetSharedMesh(shared);

    // The first call copies the shared mesh and installs the copy in f1; later calls return that
    // same copy.
    auto own = f1->MeshInstance();
    EXPECT_NE(own, shared);
    EXPECT_EQ(f1->MeshInstance(), own);
    EXPECT_EQ(f1->SharedMesh(), own);
    own->vertices[0] = {9, 9, 9};
    EXPECT_EQ(shared->vertices[0], Vector3());
    EXPECT_EQ(f2->SharedMesh(), shared);

    f1->SetSharedMesh(shared);
    EXPECT_FALSE(f1->OwnsMesh());
    // Setting the shared mesh dropped the private copy, so a new one is made. The test still holds
    // the old one, so the two cannot have the same address.
    EXPECT_NE(f1->MeshInstance(), own);

    auto* empty = host.CreateNode("c").AddComponent<host::MeshFilter>();
    EXPECT_EQ(empty->SharedMesh(), nullptr);
    // A filter without a mesh gets a new empty one on request, so the result can be filled
    // directly.
    ASSERT_NE(empty->MeshInstance(), nullptr);
    EXPECT_EQ(empty->MeshInstance()->VertexCount(), 0u);
}

}  // namespace
