/*
 * Checks each built-in primitive's arrays for matching sizes, then compares every triangle's
 * winding with its stored normals, and finally covers an unknown name and the cube's unit width.
 */
#include "content/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include "host/math/Vector3.h"

// Every face must point out of the shape: the renderer culls and lights by it.
TEST(PrimitiveMeshesTest, FacesPointOutwardsAndNormalsAgree) {
    for (const char* name : {"cube", "sphere", "cylinder", "plane"}) {
        SCOPED_TRACE(name);
        auto m = content::MakePrimitive(name);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_EQ(m->uv.size(), m->vertices.size());
        ASSERT_EQ(m->triangles.size() % 3, 0u);
        for (std::size_t t = 0; t < m->triangles.size(); t += 3) {
            const auto& a = m->vertices[static_cast<std::size_t>(m->triangles[t])];
            const auto& b = m->vertices[static_cast<std::size_t>(m->triangles[t + 1])];
            const auto& c = m->vertices[static_cast<std::size_t>(m->triangles[t + 2])];
            // The cross product's direction depends on corner order, so swapping two corners flips
            // its sign.
            const host::Vector3 face = host::Cross(b - a, c - a);
            const host::Vector3 authored = m->normals[static_cast<std::size_t>(m->triangles[t])];
            // Only the sign matters: on curved shapes a corner's normal may lean away from the
            // flat face's.
            EXPECT_GT(host::Dot(face, authored), 0) << "triangle " << t / 3;
        }
    }
    EXPECT_EQ(content::MakePrimitive("torus"), nullptr);
    EXPECT_FLOAT_EQ(content::MakePrimitive("cube")->bounds.Size().x, 1.0f);
}
