// Trails drawn in a row with one material go to OpenGL as one draw, and the order of the trails
// (which blend over each other) is kept: a different material in between splits the run.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlRenderer.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/TrailRenderer.h"
#include "support/TestHost.h"

namespace {

// Draw calls of one frame of trails with these materials, in this order ('a' or 'b'), minus those
// of the same view without trails.
int TrailDraws(const std::string& order) {
    auto draws = [](const std::string& materials) {
        test::TestHost t;
        host::Node& eye = t.host.CreateNode("Eye");
        eye.AddComponent<host::Camera>();
        eye.SetPosition({0, 2, -10});
        auto a = std::make_shared<host::Material>(), b = std::make_shared<host::Material>();
        std::vector<host::TrailRenderer*> trails;
        for (std::size_t i = 0; i < materials.size(); ++i) {
            host::Node& n = t.host.CreateNode("Trail");
            n.SetPosition({static_cast<float>(i) - 2, 0, 0});
            auto* trail = n.AddComponent<host::TrailRenderer>();
            trail->Time = 100;
            trail->SetSharedMaterial(materials[i] == 'a' ? a : b);
            trail->AddPosition({static_cast<float>(i) - 2, 0, 0});
            trail->AddPosition({static_cast<float>(i) - 2, 0, 3});
            trails.push_back(trail);
        }
        engine::RenderOptions o;
        o.width = 64;
        o.height = 64;
        std::string error;
        auto gl = engine::GlRenderer::Create(t.host, o, error);
        if (!gl) return -1000;
        gl->Render();
        gl->Finish();
        return gl->Stats().drawCalls;
    };
    return draws(order) - draws("");
}

TEST(GlTrailBatchRender, TrailsInARowWithOneMaterialAreOneDrawInOrder) {
    EXPECT_EQ(TrailDraws("aaaa"), 1);
    EXPECT_EQ(TrailDraws("aabb"), 2);
    EXPECT_EQ(TrailDraws("abab"), 4) << "the order of the blend is kept";
}

}  // namespace
