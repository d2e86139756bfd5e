/*
 * Builds the small scenes that the renderer tests share and holds one visibility check that works
 * with whichever renderer is passed in. The Add helpers create a node in the test's host and
 * return a reference to its new component, so callers can adjust it before the first frame.
 * ExpectVisibility combines them: one camera, a table of boxes, one frame, then a comparison of
 * each box with its row.
 */
#include "engine/render/RenderTestScene.h"

#include <gtest/gtest.h>

namespace rendertest {

using host::Vector3;

std::shared_ptr<host::Mesh> Cube(float size) {
    auto mesh = std::make_shared<host::Mesh>("cube");
    const float h = size * 0.5f;
    // Each face: its normal and two in-plane axes (u x v = -normal, so the corners wind clockwise
    // seen from outside).
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    // Faces share no vertices, since a corner needs a different normal for each of the three faces
    // that meet there: 6 faces by 4 corners gives 24.
    for (const auto& f : faces) {
        const Vector3 n = f[0], u = f[1], v = f[2];
        // Taken before the four corners are pushed, so it is the index of this face's first one:
        // 0, 4, 8 and so on.
        const auto base = static_cast<int>(mesh->vertices.size());
        const Vector3 c = n * h;
        for (const auto& [su, sv] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}, {1.f, -1.f}}) {
            mesh->vertices.push_back(c + u * (su * h) + v * (sv * h));
            mesh->normals.push_back(n);
            // Maps the corner signs -1 and 1 to 0 and 1, so each face shows the whole texture.
            mesh->uv.push_back({su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
        }
        mesh->triangles.insert(mesh->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->RecalculateBounds();
    return mesh;
}

host::Camera& AddCamera(test::TestHost& t, const Vector3& from, const Vector3& to) {
    host::Node& n = t.host.CreateNode("camera");
    n.SetTag("MainCamera");
    n.SetPosition(from);
    n.LookAt(to);
    return *n.AddComponent<host::Camera>();
}

host::MeshRenderer& AddMesh(test::TestHost& t, const char* name, std::shared_ptr<host::Mesh> mesh,
                            std::shared_ptr<host::Material> material, const Vector3& position) {
    host::Node& n = t.host.CreateNode(name);
    n.SetPosition(position);
    auto* r = n.AddComponent<host::MeshRenderer>();
    r->SetSharedMesh(std::move(mesh));
    r->SetSharedMaterials({std::move(material)});
    return *r;
}

std::shared_ptr<host::Material> Plain(const host::Color& color, float smoothness) {
    auto m = std::make_shared<host::Material>(color);
    m->Smoothness = smoothness;
    return m;
}

namespace {
struct VisibilityCase {
    const char* what;
    Vector3 position;
    int layer;
    bool visible;
};

}  // namespace

void ExpectVisibility(test::TestHost& t, engine::Renderer& renderer) {
    // Clears bit 5 and leaves the other layers on. The last row has the same position as the first
    // and differs only by being on layer 5.
    AddCamera(t, {0, 0, 0}, {0, 0, 1}).CullingMask = ~(1 << 5);
    const VisibilityCase cases[] = {
        {"ahead", {0, 0, 10}, 0, true},
        {"behind", {0, 0, -10}, 0, false},
        {"off to the side", {40, 0, 10}, 0, false},
        {"beyond the far plane", {0, 0, 1200}, 0, false},
        {"straddling the near plane", {0, 0, 0.2f}, 0, true},
        {"straddling the side edge", {8.0f, 0, 10}, 0, true},
        {"on a layer the camera skips", {0, 0, 10}, 5, false},
    };
    std::vector<host::MeshRenderer*> renderers;
    for (const VisibilityCase& c : cases) {
        // The boxes have size 1, so the one at z = 0.2 reaches from -0.3 to 0.7. The straddling
        // rows thus test the box's extent and not just its centre.
        host::MeshRenderer& r = AddMesh(t, c.what, Cube(1), Plain(host::Color::White()), c.position);
        r.GetNode().SetLayer(c.layer);
        renderers.push_back(&r);
    }
    t.Frame();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(renderers[i]->IsVisible(), cases[i].visible)
            << cases[i].what << " (" << renderer.Name() << ")";
    // Last frame's answer: moving out of view shows after the next frame.
    renderers[0]->GetNode().SetPosition({0, 0, -5});
    EXPECT_TRUE(renderers[0]->IsVisible());
    t.Frame();
    EXPECT_FALSE(renderers[0]->IsVisible());
}

}  // namespace rendertest
