// The shared vertex and index buffers of the multi-draw path.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/GlContext.h"
#include "engine/render/GlMeshPool.h"

namespace {

// A strip of `quads` quads: 2 (quads + 1) vertices.
std::shared_ptr<host::Mesh> Strip(int quads) {
    auto m = std::make_shared<host::Mesh>();
    for (int i = 0; i <= quads; ++i)
        for (float z : {0.0f, 1.0f})
            m->vertices.push_back({static_cast<float>(i), 0, z});
    for (int i = 0; i < quads; ++i)
        m->triangles.insert(m->triangles.end(),
                            {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    return m;
}

TEST(MeshPoolRender, KeepsSizeInPlaceMovesResizedMeshesAndStartsOverWhenMostlyWaste) {
    std::string error;
    auto context = engine::GlContext::Create({16, 16, false, false}, error);
    ASSERT_NE(context, nullptr) << error;
    engine::GlMeshPool pool;
    pool.Init();
    auto a = Strip(10), b = Strip(20);
    const engine::PooledMesh first = pool.Get(a);
    const engine::PooledMesh second = pool.Get(b);
    EXPECT_EQ(first.vertexCount, 22u);
    EXPECT_EQ(first.indexCount, 60u);
    EXPECT_EQ(second.baseVertex, 22);
    EXPECT_EQ(second.firstIndex, 60u);

    // A dent: same size, same place.
    a->vertices[3].y = 0.5f;
    a->MarkChanged();
    EXPECT_EQ(pool.Get(a).baseVertex, 0);
    // Grown: to the end, out of its neighbour's way.
    a->vertices.push_back({0, 1, 0});
    a->triangles.insert(a->triangles.end(), {0, 1, 22});
    a->MarkChanged();
    const engine::PooledMesh moved = pool.Get(a);
    EXPECT_EQ(moved.baseVertex, 22 + 42);
    EXPECT_EQ(moved.indexCount, 63u);
    EXPECT_EQ(pool.Get(b).baseVertex, 22);

    // Past the first buffers' size (what they held is copied over), then dropped: the pool starts
    // from the beginning again and what is left uploads anew where it is next drawn.
    auto big = Strip(200000);
    EXPECT_EQ(pool.Get(big).baseVertex, 22 + 42 + 23);
    big.reset();
    pool.Sweep();
    EXPECT_EQ(pool.UsedVertices(), 0u);
    const auto uploads = pool.Uploads();
    EXPECT_EQ(pool.Get(b).baseVertex, 0);
    EXPECT_EQ(pool.Uploads(), uploads + 1);
}

}  // namespace
