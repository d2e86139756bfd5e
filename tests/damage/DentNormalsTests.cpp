// A dent redoes only the normals around the vertices it moved; they must come out as a whole
// recalculation of the dented mesh gives them, however many dents went before.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "damage/VehicleDamageController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/RigidBody.h"
#include "host/render/MeshRenderer.h"

namespace {

bool SameBits(const host::Vector3& a, const host::Vector3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DentNormalsTest, DentedNormalsAndBoundsMatchAWholeRecalculationToTheBit) {
    host::Host h;
    host::Host::CurrentScope scope{h};
    Zorvan::VehicleDamageController* damage = nullptr;
    host::Node* root = nullptr;
    {
        host::Host::AwakeBatch batch(h);
        root = &h.CreateNode("Car");
        root->AddComponent<host::RigidBody>()->Mass = 1400;
        // A half tube of a car's size, fine enough that a dent leaves most of it alone.
        auto mesh = std::make_shared<host::Mesh>("Shell");
        const int n = 41;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float z = -2.3f + 4.6f * static_cast<float>(i) / (n - 1);
                const float a = 3.14159265f * static_cast<float>(j) / (n - 1);
                mesh->vertices.push_back({0.9f * std::cos(a), 0.15f + 1.3f * std::sin(a), z});
            }
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j + 1 < n; ++j) {
                const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
                mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
            }
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        host::Node& shell = h.CreateNode("Shell", root);
        shell.AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        shell.AddComponent<host::MeshRenderer>();
        damage = root->AddComponent<Zorvan::VehicleDamageController>();  // with its crumple noise
    }
    h.Frame(0.02f);
    ASSERT_EQ(damage->DamageableMeshes.size(), 1u);
    const Zorvan::DamageMeshData& entry = damage->DamageableMeshes.front();
    const std::vector<host::Vector3> start = entry.Verts;

    // Overlapping dents into the flank and the edge, two contacts to some uploads; then one upload
    // with the normals switched off, after which the normals it left are stale by design, but every
    // normal the next upload redoes (beside it) must still be right.
    struct Contact {
        host::Vector3 at, force, normal;
        bool upload, normals;
    };
    const Contact contacts[] = {
        {{0.9f, 0.3f, 0.0f}, {-10, 0, 0}, {-1, 0, 0}, true, true},
        {{0.9f, 0.3f, 0.3f}, {-12, 0, 1}, {-1, 0, 0}, false, true},
        {{0.8f, 0.6f, -0.2f}, {-8, -2, 0}, {-1, 0, 0}, true, true},
        {{0.9f, 0.15f, 0.1f}, {-15, 0, 0}, {-1, 0, 0}, true, true},
        {{0.0f, 1.45f, 1.5f}, {0, -9, 0}, {0, -1, 0}, true, false},
        {{0.0f, 1.45f, 1.9f}, {0, -9, 0}, {0, -1, 0}, true, true},
    };
    bool stale = false;
    for (const Contact& c : contacts) {
        damage->CalculateNormals = c.normals;
        const std::vector<host::Vector3> before = entry.Mesh->normals;
        damage->SetDamage({root->TransformPoint(c.at), c.force, c.normal, 1});
        if (c.upload) damage->FinalizeDamage();
        stale = stale || !c.normals;
        if (!c.upload || !c.normals) continue;
        host::Mesh whole = *entry.Mesh;
        whole.RecalculateNormals();
        whole.RecalculateBounds();
        for (std::size_t i = 0; i < whole.normals.size(); ++i)
            if (!stale || !SameBits(entry.Mesh->normals[i], before[i])) {
                ASSERT_TRUE(SameBits(entry.Mesh->normals[i], whole.normals[i])) << "vertex " << i;
            }
        EXPECT_TRUE(SameBits(entry.Mesh->bounds.Min(), whole.bounds.Min()));
        EXPECT_TRUE(SameBits(entry.Mesh->bounds.Max(), whole.bounds.Max()));
    }
    std::size_t moved = 0;
    for (std::size_t i = 0; i < start.size(); ++i)
        moved += !SameBits(entry.Verts[i], start[i]);
    EXPECT_GT(moved, 100u);
    EXPECT_LT(moved, start.size() / 2);
}

}  // namespace
