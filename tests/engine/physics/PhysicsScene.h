#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BulletWorld.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/Collision.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PlaneCollider.h"
#include "host/physics/RigidBody.h"
#include "host/physics/SphereCollider.h"
#include "support/TestHost.h"

namespace physics_test {

// A host with a Bullet world installed and helpers to build small scenes.
class PhysicsScene {
public:
    PhysicsScene() : world(engine::BulletWorld::Install(t.host)) {}

    test::TestHost t;
    engine::BulletWorld& world;

    host::Host& Host() { return t.host; }
    float Dt() { return t.host.GetTime().FixedDeltaTime(); }
    // One frame = one physics step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            t.Frame();
    }

    host::Node& Node(const std::string& name, const host::Vector3& position = {},
                     host::Node* parent = nullptr) {
        host::Node& n = t.host.CreateNode(name, parent);
        n.SetPosition(position);
        return n;
    }
    // The infinite ground plane y = 0 (tilted about z by `tiltDegrees`).
    host::PlaneCollider& Ground(float friction = 0.6f, float bounciness = 0, float tiltDegrees = 0) {
        host::Node& n = Node("Ground");
        n.SetRotation(host::Quaternion::Euler(0, 0, tiltDegrees));
        auto* plane = n.AddComponent<host::PlaneCollider>();
        plane->Material = {friction, bounciness};
        return *plane;
    }
    // A dynamic box (or a static one with mass 0).
    host::Node& Box(const std::string& name, const host::Vector3& position, const host::Vector3& size,
                    float mass) {
        host::Node& n = Node(name, position);
        n.AddComponent<host::BoxCollider>()->Size = size;
        if (mass > 0) n.AddComponent<host::RigidBody>()->Mass = mass;
        return n;
    }
    host::Node& Ball(const std::string& name, const host::Vector3& position, float radius, float mass) {
        host::Node& n = Node(name, position);
        n.AddComponent<host::SphereCollider>()->Radius = radius;
        if (mass > 0) n.AddComponent<host::RigidBody>()->Mass = mass;
        return n;
    }
};

// A square grid of size × size metres at height y in the node's x/z plane, facing up.
inline std::shared_ptr<host::Mesh> FlatGrid(float size, int cells, float y = 0) {
    auto mesh = std::make_shared<host::Mesh>("grid");
    const float step = size / static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh->vertices.push_back(
                {-size / 2 + step * static_cast<float>(x), y, -size / 2 + step * static_cast<float>(z)});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            // Clockwise seen from above (+y) in our frame: front faces up.
            mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
        }
    mesh->MarkChanged();
    return mesh;
}

// Every physics report a node's components received, in order.
class ContactLog final : public host::Component {
public:
    using host::Component::Component;

    struct Entry {
        std::string kind;        // "enter", "stay", "exit", "trigger-enter", "trigger-exit"
        host::Collision record;  // contacts copied below
        std::vector<host::ContactPoint> contacts;
        host::Collider* other = nullptr;
        std::int64_t step = 0;
    };
    std::vector<Entry> entries;

    void OnCollisionEnter(const host::Collision& c) override { Add("enter", c); }
    void OnCollisionStay(const host::Collision& c) override { Add("stay", c); }
    void OnCollisionExit(const host::Collision& c) override { Add("exit", c); }
    void OnTriggerEnter(host::Collider& c) override { AddTrigger("trigger-enter", c); }
    void OnTriggerExit(host::Collider& c) override { AddTrigger("trigger-exit", c); }

    // The kinds with runs of "stay" collapsed: "enter stay exit".
    std::string Sequence() const {
        std::string out;
        for (const Entry& e : entries) {
            if (e.kind == "stay" && out.ends_with("stay")) continue;
            out += (out.empty() ? "" : " ") + e.kind;
        }
        return out;
    }
    const Entry* First(const std::string& kind) const {
        for (const Entry& e : entries)
            if (e.kind == kind) return &e;
        return nullptr;
    }

private:
    void Add(const char* kind, const host::Collision& c) {
        Entry e{
            kind, c, {c.contacts.begin(), c.contacts.end()}, c.collider.Get(), GetTime().FixedStepCount()};
        e.record.contacts = {};
        entries.push_back(std::move(e));
    }
    void AddTrigger(const char* kind, host::Collider& c) {
        entries.push_back({kind, {}, {}, &c, GetTime().FixedStepCount()});
    }
};

}  // namespace physics_test
