/*
 * Checks drawing data from single values up to scene objects: material properties by name, the
 * choice of material, mesh and index range by a renderer, quality levels, gradients, scene-wide
 * settings and registration. Tests that need nodes build their own TestHost, add components to
 * fresh nodes and read the results back through the components. Shared pointers to materials and
 * meshes are kept in the test, so a copy can be told from the shared object by pointer or by
 * value. Several checks depend on the order of earlier calls in the same test, because they
 * compare the state before and after an override.
 */
#include "host/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/MathExpect.h"
#include "host/mesh/MeshFilter.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/render/Gradient.h"
#include "host/render/QualitySettings.h"
#include "host/render/RegisterRenderComponents.h"
#include "host/render/RenderSettings.h"
#include "support/TestHost.h"

namespace {

using host::Color;
using host::Vector3;

// Compares four channels within 1e-5 and stops at the first that differs, so the failure message
// names one channel. It serves blended colours, where float rounding rules out exact equality.
testing::AssertionResult ColorNear(const Color& a, const Color& b) {
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f)
            return testing::AssertionFailure() << "channel " << i << ": " << a[i] << " vs " << b[i];
    return testing::AssertionSuccess();
}

// Repeats one triangle over the same three vertices, so only the index count grows: Triangles(4)
// has 12 indices. The bounds are not computed here, which the bounds test relies on.
std::shared_ptr<host::Mesh> Triangles(int count) {
    auto m = std::make_shared<host::Mesh>();
    m->vertices = {{-1, 0, 2}, {1, 4, -2}, {0, 1, 0}};
    for (int i = 0; i < count; ++i)
        m->triangles.insert(m->triangles.end(), {0, 1, 2});
    return m;
}

TEST(Material, NamedPropertiesMapOntoTheFieldsAndTheBlockOverridesThem) {
    host::Material m(Color(1, 0, 0, 1));
    m.SetColor("_EmissionColor", {2, 2, 0, 1});
    m.SetColor("_TintColor", {0, 0, 1, 1});
    m.SetFloat("_Glossiness", 0.8f);
    EXPECT_EQ(m.GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(m.EmissionColor, Color(2, 2, 0, 1));
    EXPECT_EQ(m.GetColor("_TintColor"), Color(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(m.Smoothness, 0.8f);
    // An unknown name reads as the clear colour instead of failing, so only HasProperty tells an
    // absent property from one that was set to clear.
    EXPECT_EQ(m.GetColor("_Nothing"), Color::Clear());
    EXPECT_TRUE(m.HasProperty("_TintColor"));
    EXPECT_FALSE(m.HasProperty("_Nothing"));

    test::TestHost t;
    auto* r = t.host.CreateNode("lamp").AddComponent<host::MeshRenderer>();
    host::PropertyBlock block;
    block.SetColor("_EmissionColor", {0, 1, 0, 1});
    r->SetPropertyBlock(block);
    EXPECT_EQ(r->EffectiveColor(m, "_EmissionColor"), Color(0, 1, 0, 1));
    // A name that the block does not hold falls through to the material's own value.
    EXPECT_EQ(r->EffectiveColor(m, "_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(m.EmissionColor, Color(2, 2, 0, 1));  // the shared material is untouched
    // Setting an empty block counts as removing it.
    r->SetPropertyBlock({});
    EXPECT_FALSE(r->HasPropertyBlock());
}

TEST(MeshRenderer, OwnMaterialsAreCopiesAndSubMeshesPickTheirSlot) {
    test::TestHost t;
    auto shared = std::make_shared<host::Material>(Color(1, 1, 1, 1));
    auto glass = std::make_shared<host::Material>(Color(0, 0, 1, 0.3f));
    auto* a = t.host.CreateNode("a").AddComponent<host::MeshRenderer>();
    auto* b = t.host.CreateNode("b").AddComponent<host::MeshRenderer>();
    a->SetSharedMaterials({shared, glass});
    b->SetSharedMaterials({shared});
    // Asking for Materials() gives the renderer its own copies, so the red written here reaches
    // neither the shared material nor renderer b.
    a->Materials()[0]->Color = Color(1, 0, 0, 1);
    EXPECT_TRUE(a->OwnsMaterials());
    EXPECT_EQ(shared->Color, Color(1, 1, 1, 1));
    EXPECT_EQ(b->SharedMaterial(), shared);
    EXPECT_EQ(a->MaterialFor(1)->Color, glass->Color);
    EXPECT_EQ(a->MaterialFor(7), a->MaterialFor(1));  // more sub-meshes than materials: the last

    const auto mesh = Triangles(4);
    // With no sub-meshes listed, slot 0 spans the whole mesh: 4 triangles make 12 indices.
    EXPECT_EQ(a->SubMeshRange(*mesh, 0), (host::SubMesh{0, 12}));
    // Pairs are first index and index count. Of 12 indices, {6, 100} keeps the 6 that remain; {-3,
    // 5} has its start raised to 0, keeps its count of 5 and is then rounded down to 3.
    a->SubMeshes = {{0, 6}, {6, 100}, {-3, 5}};
    EXPECT_EQ(a->SubMeshCount(), 3);
    EXPECT_EQ(a->SubMeshRange(*mesh, 1), (host::SubMesh{6, 6}));  // cut to the mesh
    EXPECT_EQ(a->SubMeshRange(*mesh, 2), (host::SubMesh{0, 3}));  // whole triangles only
    // A slot past the end of the list gives an empty range.
    EXPECT_EQ(a->SubMeshRange(*mesh, 3), (host::SubMesh{}));
}

TEST(MeshRenderer, MeshComesFromItselfOrTheFilterAndBoundsFollowTheNode) {
    test::TestHost t;
    host::Node& n = t.host.CreateNode("body");
    auto* filter = n.AddComponent<host::MeshFilter>();
    auto* r = n.AddComponent<host::MeshRenderer>();
    const auto fromFilter = Triangles(1);
    filter->SetSharedMesh(fromFilter);
    // Without a mesh of its own, the renderer uses the one on the filter of the same node.
    EXPECT_EQ(r->SharedMesh(), fromFilter);
    // The mesh left its bounds empty: the renderer measures the vertices.
    EXPECT_EQ(r->LocalBounds(), host::Bounds::FromMinMax({-1, 0, -2}, {1, 4, 2}));
    n.SetPosition({10, 0, 0});
    n.SetEulerAngles({0, 90, 0});
    n.SetLocalScale({2, 2, 2});
    // The local box has centre (0, 2, 0) and half size (1, 2, 2). Scaling makes them (0, 4, 0) and
    // (2, 4, 4), the quarter yaw swaps x and z to (4, 4, 2), and the move adds 10 to x, so x runs
    // from 6 to 14.
    const host::Bounds w = r->Bounds();
    EXPECT_TRUE(Near(w.Min(), {6, 0, -2}, 1e-4f));
    EXPECT_TRUE(Near(w.Max(), {14, 8, 2}, 1e-4f));
    const auto own = Triangles(2);
    // A mesh set on the renderer takes precedence over the filter's.
    r->SetSharedMesh(own);
    EXPECT_EQ(r->SharedMesh(), own);
    EXPECT_FALSE(r->IsVisible());  // nothing has drawn it
}

TEST(QualitySettings, FourLevelsSwitchableAtRunTime) {
    host::QualitySettings q;
    EXPECT_EQ(q.Names(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
    EXPECT_EQ(q.GetQualityLevel(), 2);
    std::vector<int> seen;
    auto sub = q.Changed.Subscribe([&](int level) { seen.push_back(level); });
    q.SetQualityLevel(0);
    q.SetQualityLevel(0);
    // Level 9 is clamped to the last index, 3. The repeated 0 before it raises no event, so the
    // subscriber sees just two changes.
    q.SetQualityLevel(9);
    EXPECT_EQ(seen, (std::vector<int>{0, 3}));
    EXPECT_EQ(q.Current().Name, "Ultra");
    EXPECT_EQ(q.Levels()[0].Shadows, host::ShadowQuality::Disable);
    EXPECT_GT(q.Levels()[3].ShadowResolution, q.Levels()[1].ShadowResolution);
}

TEST(Gradient, BlendsKeysAndHoldsTheEnds) {
    host::Gradient g;
    // A gradient without keys is opaque white.
    EXPECT_EQ(g.Evaluate(0.3f), Color(1, 1, 1, 1));
    g.ColorKeys = {{Color(1, 0, 0, 1), 0.2f}, {Color(0, 0, 1, 1), 0.6f}};
    g.AlphaKeys = {{1, 0}, {0, 1}};
    EXPECT_EQ(g.Evaluate(0.0f), Color(1, 0, 0, 1));
    // Colour and alpha have separate keys. At 0.4 the colour is halfway between its keys at 0.2
    // and 0.6, while alpha has fallen from 1 to 0.6 on its own 0..1 span.
    EXPECT_TRUE(ColorNear(g.Evaluate(0.4f), Color(0.5f, 0, 0.5f, 0.6f)));
    EXPECT_EQ(g.Evaluate(2.0f), Color(0, 0, 1, 0));
}

TEST(RenderSettings, TheFirstEnabledOneCountsElseDefaults) {
    test::TestHost t;
    EXPECT_EQ(host::RenderSettings::Active(t.host), nullptr);
    // Active reports that no component exists, whereas Current still answers with defaults, in
    // which fog is on.
    EXPECT_TRUE(host::RenderSettings::Current(t.host).Fog);
    auto* a = t.host.CreateNode("a").AddComponent<host::RenderSettings>();
    auto* b = t.host.CreateNode("b").AddComponent<host::RenderSettings>();
    a->Fog = false;
    b->FogDensity = 0.5f;
    // Both components are enabled, so the first one created decides; b's density counts only once
    // a is disabled.
    EXPECT_FALSE(host::RenderSettings::Current(t.host).Fog);
    a->SetEnabled(false);
    EXPECT_FLOAT_EQ(host::RenderSettings::Current(t.host).FogDensity, 0.5f);
}

TEST(RegisterRenderComponents, EveryDrawingTypeHasItsClassName) {
    host::ComponentRegistry registry;
    host::RegisterRenderComponents(registry);
    for (const char* name : {"MeshFilter", "MeshRenderer", "Camera", "Light", "RenderSettings",
                             "TrailRenderer", "ParticleEmitter", "Terrain"})
        EXPECT_NE(registry.Find(name), nullptr) << name;
    // Material is an asset, not a component, so it is looked up through FindAsset.
    EXPECT_NE(registry.FindAsset("Material"), nullptr);
}

}  // namespace
