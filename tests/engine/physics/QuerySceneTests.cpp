/*
 * Exercises the physics world's scene queries (single rays, all-hit rays, ray batches and sphere
 * casts) against boxes, a plane, triangle meshes, a convex hull and a terrain. Most tests build a
 * scene, step it so that the latest edits are in the world, and then query. HitHeight reduces a
 * downward ray to one number for the mesh and terrain tests. WheelRays supplies the rays for most
 * batches, and ExpectBatchMatchesRaycast replays each one through Raycast. So the single-ray tests
 * check absolute answers, while the batch tests check agreement with Raycast.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/PhysicsScene.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/TerrainCollider.h"

namespace physics_test {
namespace {

using host::Vector3;

// Boxes straight ahead (+z) at 5, 10 and 15 m on layers 1, 2, 3, and a trigger at 2 m.
class RowOfBoxes : public PhysicsScene {
public:
    RowOfBoxes() {
        for (int i = 0; i < 3; ++i) {
            // The centre lies half a metre behind the face a ray from the origin meets: for i = 1
            // it is at z = 10.5 and the near face at 10.
            host::Node& n =
                Box("Box" + std::to_string(i), {0, 0, 5.5f + 5.0f * static_cast<float>(i)}, {1, 1, 1}, 0);
            // Box i answers to mask bit 1 << (i + 1), so the mask 1 << 2 selects boxes[1].
            n.SetLayer(i + 1);
            boxes[i] = n.GetComponent<host::BoxCollider>();
        }
        // The trigger shares layer 1 with boxes[0] and is nearer, so a query that counted triggers
        // would return it for the masks ~0 and 1 << 1.
        host::Node& trigger = Box("Trigger", {0, 0, 2.5f}, {1, 1, 1}, 0);
        trigger.SetLayer(1);
        trigger.GetComponent<host::BoxCollider>()->IsTrigger = true;
        // The step comes last, after the layers and the trigger flag are set, so that queries see
        // the finished row.
        Steps(1);
    }
    // Ordered by distance from the origin, so the index of a sorted hit is also the index of its
    // box. The pointers are valid only while the scene keeps its nodes.
    host::BoxCollider* boxes[3]{};
};

struct RayCase {
    int mask;
    float maxDistance;
    int expectBox;  // -1: no hit
};

class RaycastScene : public ::testing::TestWithParam<RayCase> {};

TEST_P(RaycastScene, NearestHitOnTheMaskSkippingTriggers) {
    RowOfBoxes s;
    const RayCase c = GetParam();
    host::RaycastHit hit;
    // The direction has length 2 while the expected distances stay in metres: boxes[0] must be
    // reported at 5, not at 2.5.
    const bool found = s.world.Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, hit);
    ASSERT_EQ(found, c.expectBox >= 0);
    // Without this return a miss would use expectBox = -1 as an index into boxes.
    if (!found) return;
    EXPECT_EQ(hit.collider.Get(), s.boxes[c.expectBox]);
    EXPECT_NEAR(hit.distance, 5.0f + 5.0f * static_cast<float>(c.expectBox), 1e-3f);
    EXPECT_NEAR(hit.point.z, hit.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    EXPECT_FALSE(hit.rigidBody);
}

// The misses come from three causes: layer 5 holds nothing and mask 0 accepts nothing; a reach of
// 4.9 ends before the first face at 5; and a reach of 9 on layer 2 ends before boxes[1] at 10.
INSTANTIATE_TEST_SUITE_P(Masks, RaycastScene,
                         ::testing::Values(RayCase{~0, 100, 0}, RayCase{1 << 1, 100, 0},
                                           RayCase{1 << 2, 100, 1}, RayCase{(1 << 2) | (1 << 3), 100, 1},
                                           RayCase{1 << 3, 100, 2}, RayCase{1 << 5, 100, -1},
                                           RayCase{0, 100, -1}, RayCase{~0, 4.9f, -1},
                                           RayCase{1 << 2, 9, -1}));

TEST(QueryScene, RaycastAllListsEveryHitNearestFirst) {
    RowOfBoxes s;
    std::vector<host::RaycastHit> hits;
    // Four colliders lie on the ray but the trigger is not counted. The assertion stops the test
    // before the loop could index past a shorter list.
    ASSERT_EQ(s.world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, ~0, hits), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[static_cast<std::size_t>(i)].collider.Get(), s.boxes[i]);
        EXPECT_NEAR(hits[static_cast<std::size_t>(i)].distance, 5.0f + 5.0f * static_cast<float>(i), 1e-3f);
    }
    EXPECT_EQ(s.world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, (1 << 2) | (1 << 3), hits), 2);
    // A reach of 12 takes in the faces at 5 and 10 but not the one at 15.
    EXPECT_EQ(s.world.RaycastAll({0, 0, 0}, {0, 0, 1}, 12, ~0, hits), 2);
}

TEST(QueryScene, RaycastHitsABodysChildOnItsLayerAndCanIgnoreTheBody) {
    PhysicsScene s;
    s.Ground();
    host::Node& car = s.Node("Car", {0, 1, 0});
    auto* rb = car.AddComponent<host::RigidBody>();
    rb->IsKinematic = true;
    // The position is in world space even with a parent: the roof's top is at 2 + 0.5 = 2.5, as
    // the hit below checks, not at 3.5.
    host::Node& roof = s.Node("Roof", {0, 2, 0}, &car);
    roof.SetLayer(3);
    auto* roofBox = roof.AddComponent<host::BoxCollider>();
    auto* floor = s.Node("Floor", {0, 1, 0}, &car).AddComponent<host::BoxCollider>();
    s.Steps(1);
    host::RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 100, ~0, hit));
    EXPECT_EQ(hit.collider.Get(), roofBox);
    // The collider is the child's own, but the body reported is the one on its parent.
    EXPECT_EQ(hit.rigidBody.Get(), rb);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    ASSERT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 100, ~(1 << 3), hit));
    EXPECT_EQ(hit.collider.Get(), floor) << "the roof's layer is masked out";
    // Ignoring a body leaves out all its colliders, roof and floor alike, so the ray goes on to
    // the ground.
    ASSERT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 100, ~0, hit, rb));
    EXPECT_EQ(hit.collider.Get(), s.Host().FindComponent<host::PlaneCollider>()) << "own body skipped";
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    EXPECT_FALSE(s.world.Raycast({0, -1, 0}, {0, -1, 0}, 100, ~0, hit)) << "the ground is one-sided";
}

float HitHeight(PhysicsScene& s, float x, float z) {
    host::RaycastHit hit;
    // The ray runs from y = 20 down to y = -80, so -100 can't be mistaken for a real height.
    // Surfaces above 20 are not seen.
    if (!s.world.Raycast({x, 20, z}, {0, -1, 0}, 100, ~0, hit)) return -100;
    return hit.point.y;
}

TEST(QueryScene, MeshColliderRebuildsWhenItsMeshChanges) {
    PhysicsScene s;
    auto mesh = FlatGrid(20, 4);
    auto* collider = s.Node("Road").AddComponent<host::MeshCollider>();
    collider->SetSharedMesh(mesh);
    s.Steps(1);
    EXPECT_NEAR(HitHeight(s, 1, 1), 0, 1e-4f);

    for (Vector3& v : mesh->vertices)
        v.y = 2;  // the same triangles, moved: refitted in place
    // The vertices were written in place and the collider still refers to the same mesh object, so
    // this call is what announces the edit before the next step.
    mesh->MarkChanged();
    s.Steps(1);
    EXPECT_NEAR(HitHeight(s, 1, 1), 2, 1e-4f);

    collider->SetSharedMesh(FlatGrid(20, 7, -1));  // another mesh: rebuilt
    s.Steps(1);
    EXPECT_NEAR(HitHeight(s, 1, 1), -1, 1e-4f);
    host::RaycastHit hit;
    EXPECT_FALSE(s.world.Raycast({1, -5, 1}, {0, 1, 0}, 100, ~0, hit)) << "backfaces are not hit";
}

TEST(QueryScene, MeshColliderTakesItsNodesMeshFilter) {
    PhysicsScene s;
    host::Node& road = s.Node("Road", {0, 1, 0});
    road.AddComponent<host::MeshCollider>();
    s.Steps(1);
    EXPECT_EQ(HitHeight(s, 1, 1), -100) << "no mesh yet";
    // The filter arrives after a step has already run without a mesh, so the collider has to pick
    // it up later, not just when it is added.
    road.AddComponent<host::MeshFilter>()->SetSharedMesh(FlatGrid(10, 2));
    s.Steps(1);
    EXPECT_NEAR(HitHeight(s, 1, 1), 1, 1e-4f);
}

TEST(QueryScene, ConvexMeshOnABodyFollowsADent) {
    PhysicsScene s;
    auto cube = std::make_shared<host::Mesh>();
    // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        cube->vertices.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    cube->triangles = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                       2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    cube->MarkChanged();
    host::Node& body = s.Node("Body", {0, 5, 0});
    auto* rb = body.AddComponent<host::RigidBody>();
    // Without gravity the body stays at y = 5, so the measured heights depend on the hull alone: 5
    // + 1 = 6 now, 5 + 0.5 = 5.5 after the dent.
    rb->UseGravity = false;
    auto* hull = body.AddComponent<host::MeshCollider>();
    hull->Convex = true;
    hull->SetSharedMesh(cube);
    s.Steps(1);
    EXPECT_NEAR(HitHeight(s, 0.2f, 0.2f), 6, 0.01f);
    // Read after the first step, from the intact cube. Recomputing it for the dented shape, which
    // spans -1 to 0.5, would move it to about y = -0.25 and fail the exact comparison below.
    const Vector3 com = rb->CenterOfMass();
    for (Vector3& v : cube->vertices)
        if (v.y > 0) v.y = 0.5f;  // the roof pushed in
    cube->MarkChanged();
    s.Steps(1);
    EXPECT_NEAR(HitHeight(s, 0.2f, 0.2f), 5.5f, 0.01f);
    EXPECT_EQ(rb->CenterOfMass(), com) << "a dent does not move the centre of mass";
}

TEST(QueryScene, TerrainIsHitAtItsHeights) {
    PhysicsScene s;
    const int n = 5;
    std::vector<float> heights(n * n);
    // Heights are fractions of the terrain's vertical size, stored row by row with x running
    // fastest. With n = 5, column 2 holds 0.5, which a size of 10 turns into 5 m.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            heights[static_cast<std::size_t>(z * n + x)] = static_cast<float>(x) / (n - 1);
    host::Node& node = s.Node("Terrain", {-10, 1, -10});
    auto* terrain = node.AddComponent<host::TerrainCollider>();
    terrain->SetHeights(n, {40, 10, 40}, heights);
    s.Steps(1);
    // A ramp rising 10 m over 40 m along +x from the node's corner.
    for (float x : {0.5f, 10.0f, 20.0f, 29.0f}) {
        // The node's corner is at x = -10, so terrain x = 20 is world x = 10, and its surface is
        // at 1 + 20 / 4 = 6. World z = 3 is likewise terrain z = 13.
        EXPECT_NEAR(HitHeight(s, x - 10, 3), 1 + x / 4, 1e-3f) << x;
        // SampleHeight takes coordinates relative to the terrain and leaves out the node's own
        // height, hence the 1 added here.
        EXPECT_NEAR(1 + terrain->SampleHeight(x, 13), 1 + x / 4, 1e-4f);
    }
    host::RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({0, 20, 0}, {0, -1, 0}, 100, ~0, hit));
    EXPECT_EQ(hit.collider.Get(), terrain);
    // The surface climbs 1 in 4 along +x, so its normal is (-0.25, 1, 0) scaled to unit length,
    // with x about -0.243.
    EXPECT_NEAR(hit.normal.x, -0.25f / std::sqrt(1 + 0.0625f), 1e-3f);

    host::Node& ball = s.Ball("Ball", {0, 8, 5}, 0.5f, 1);
    s.Steps(60);
    // The limit of 3.5 is the surface height under the drop point. The ball's centre rides about
    // half a metre above the ramp, which leaves room for the short roll downhill.
    EXPECT_GT(ball.Position().y, 1 + 10.0f / 4) << "rests on or rolls down the ramp, never through it";
    EXPECT_LT(ball.Position().x, 0) << "rolled downhill";
}

// Every ray of a batch is answered exactly as Raycast answers it alone.
void ExpectBatchMatchesRaycast(PhysicsScene& s, std::vector<host::RaycastQuery> rays, int mask,
                               const host::RigidBody* ignore) {
    // The batch writes its answers into the queries, so rays is taken by value and the caller's
    // list stays unchanged.
    const int hits = s.world.RaycastBatch(rays, mask, ignore);
    int expected = 0;
    for (const host::RaycastQuery& q : rays) {
        host::RaycastHit alone;
        const bool found = s.world.Raycast(q.origin, q.direction, q.maxDistance, mask, alone, ignore);
        expected += found ? 1 : 0;
        // A failed assertion leaves only this helper: the batch's remaining rays and the final
        // count are skipped, but the calling test continues.
        ASSERT_EQ(q.found, found) << q.origin.x << " " << q.origin.z;
        if (!found) continue;
        const float got[] = {q.hit.point.x,  q.hit.point.y,  q.hit.point.z, q.hit.normal.x,
                             q.hit.normal.y, q.hit.normal.z, q.hit.distance};
        const float want[] = {alone.point.x,  alone.point.y,  alone.point.z, alone.normal.x,
                              alone.normal.y, alone.normal.z, alone.distance};
        // Comparing bytes allows no tolerance: a difference in the last bit, or -0 against 0,
        // fails. The batch must arrive at the very same floats as the single ray.
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << q.origin.x << " " << q.origin.z;
        EXPECT_EQ(q.hit.collider.Get(), alone.collider.Get());
        EXPECT_EQ(q.hit.rigidBody.Get(), alone.rigidBody.Get());
        EXPECT_EQ(q.hit.triangleIndex, alone.triangleIndex);
    }
    EXPECT_EQ(hits, expected);
}

// Four slightly tilted wheel-like rays around (x, z).
std::vector<host::RaycastQuery> WheelRays(float x, float z, float y = 2) {
    std::vector<host::RaycastQuery> rays;
    for (int i = 0; i < 4; ++i) {
        host::RaycastQuery q;
        // Bits 0 and 1 of i choose the corner: i = 3 gives (x + 0.8, z + 1.3).
        q.origin = {x + (i & 1 ? 0.8f : -0.8f), y, z + (i & 2 ? 1.3f : -1.3f)};
        q.direction = {0.01f * static_cast<float>(i), -1, -0.02f};
        // From the default y = 2 this reach ends near y = -0.5, just below the ground plane.
        q.maxDistance = 2.5f;
        rays.push_back(q);
    }
    return rays;
}

TEST(QueryScene, RayBatchesAnswerLikeSingleRays) {
    PhysicsScene s;
    s.Ground();
    host::Node& road = s.Node("Road", {0, 0.2f, 0});
    road.SetRotation(host::Quaternion::Euler(2, 10, 0));
    auto bumpy = FlatGrid(40, 23);
    for (Vector3& v : bumpy->vertices)
        v.y = 0.1f * std::sin(v.x * 1.7f) * std::cos(v.z * 1.3f);
    bumpy->MarkChanged();
    road.AddComponent<host::MeshCollider>()->SetSharedMesh(bumpy);
    // A level terrain: 0.4 of a 1 m height above a node at 0.3 puts its surface at 0.7.
    std::vector<float> heights(9 * 9, 0.4f);
    s.Node("Terrain", {30, 0.3f, -10})
        .AddComponent<host::TerrainCollider>()
        ->SetHeights(9, {20, 1, 20}, heights);
    s.Box("Kerb", {4, 0.4f, 4}, {0.5f, 0.5f, 6}, 0);
    host::Node& hidden = s.Box("OtherLayer", {-4, 0.6f, -4}, {3, 0.2f, 3}, 0);
    hidden.SetLayer(5);
    s.Box("Zone", {8, 0.5f, -6}, {4, 2, 4}, 0).GetComponent<host::BoxCollider>()->IsTrigger = true;
    host::Node& car = s.Box("Car", {8, 0.9f, -6}, {1.8f, 0.6f, 4.2f}, 1500);
    car.GetComponent<host::RigidBody>()->UseGravity = false;
    host::Node& roof = s.Node("Roof", {0, 0.5f, 0}, &car);
    roof.AddComponent<host::BoxCollider>()->Size = {1.2f, 0.3f, 1.5f};
    s.Ball("Ball", {-8, 0.5f, 6}, 0.7f, 0).GetComponent<host::SphereCollider>();
    // Bodies whose batches (their wheels') come back to the same spots, round after round.
    std::vector<host::RigidBody*> regulars;
    for (int i = 0; i < 3; ++i) {
        auto* rb = s.Box("Regular", {-20, 5.0f + 3.0f * static_cast<float>(i), 20}, {1, 1, 1}, 1)
                       .GetComponent<host::RigidBody>();
        // Kinematic, so they stay where they are for all rounds. They serve only as the ignored
        // body of a batch.
        rb->IsKinematic = true;
        regulars.push_back(rb);
    }
    s.Steps(1);
    auto* carBody = car.GetComponent<host::RigidBody>();

    for (int round = 0; round < 3; ++round) {
        // Each regular asks about the same spot in every round, so an answer kept from before the
        // road's last change would differ from Raycast.
        for (int i = 0; i < 3; ++i)
            ExpectBatchMatchesRaycast(s, WheelRays(-3.0f + 4.5f * static_cast<float>(i), 2.5f), ~0,
                                      regulars[i]);
        for (float x = -14; x <= 40; x += 2.7f)
            for (float z = -12; z <= 12; z += 3.1f) {
                ExpectBatchMatchesRaycast(s, WheelRays(x, z), ~0, nullptr);
                ExpectBatchMatchesRaycast(s, WheelRays(x, z), ~(1 << 5), carBody);
            }
        // Rays from inside the car's body, which they pass through when it is ignored.
        ExpectBatchMatchesRaycast(s, WheelRays(8, -6, 1.2f), ~0, carBody);
        ExpectBatchMatchesRaycast(s, WheelRays(8, -6, 1.2f), ~0, nullptr);
        // A batch spread wide, a long one, and an empty one.
        std::vector<host::RaycastQuery> spread = WheelRays(-10, 0);
        // One ray is now about 100 m from the other three, so a region enclosing the whole batch
        // covers most of the scene.
        spread[3].origin.x = 90;
        ExpectBatchMatchesRaycast(s, spread, ~0, nullptr);
        std::vector<host::RaycastQuery> many;
        for (int k = 0; k < 5; ++k)
            for (const host::RaycastQuery& q : WheelRays(static_cast<float>(k), 1))
                many.push_back(q);
        ExpectBatchMatchesRaycast(s, many, ~0, nullptr);
        EXPECT_EQ(s.world.RaycastBatch({}, ~0, nullptr), 0);
        // The road moves, then changes shape: what the batches remember of it must follow.
        if (round == 0) road.SetPosition({0.3f, 0.25f, -0.2f});
        // An edit made at the end of one round is checked by the next, so three rounds are needed:
        // the original road, the moved road, and the reshaped one.
        if (round == 1) {
            for (Vector3& v : bumpy->vertices)
                v.y += 0.05f * std::cos(v.x);
            bumpy->MarkChanged();
        }
        s.Steps(1);
    }
}

// A car over six mesh strips at once (a road, kerbs, verges): more meshes in one batch than its
// cache keeps, each still answered from its own triangles, every time round.
TEST(QueryScene, RayBatchOverMoreMeshesThanTheCacheHolds) {
    PhysicsScene s;
    for (int k = 0; k < 6; ++k) {
        // Each strip is 1 cm higher than the one before, so an answer taken from the wrong strip's
        // triangles shows up in the hit distance.
        host::Node& strip = s.Node("Strip", {-0.9f + 0.3f * static_cast<float>(k) + 0.15f, 0.01f * k, 0});
        strip.SetLocalScale({0.03f, 1, 0.5f});
        strip.AddComponent<host::MeshCollider>()->SetSharedMesh(FlatGrid(10, 3));
    }
    host::Node& car = s.Box("Car", {0, 1.5f, 0}, {1.8f, 0.6f, 4.2f}, 1500);
    car.GetComponent<host::RigidBody>()->UseGravity = false;
    s.Steps(1);
    auto* body = car.GetComponent<host::RigidBody>();
    for (int round = 0; round < 3; ++round) {
        std::vector<host::RaycastQuery> rays;
        for (int k = 0; k < 6; ++k) {  // one down each strip
            host::RaycastQuery q;
            // The x values match the strips' centres, from -0.75 to 0.75. The z shifts by 0.2 each
            // round, so the rays are not exact repeats.
            q.origin = {-0.75f + 0.3f * static_cast<float>(k), 1, 0.2f * static_cast<float>(round)};
            q.direction = {0, -1, 0};
            q.maxDistance = 2;
            rays.push_back(q);
        }
        ExpectBatchMatchesRaycast(s, rays, ~0, body);
    }
}

TEST(QueryScene, SphereCastStopsItsCentreARadiusShort) {
    PhysicsScene s;
    s.Ground();
    s.Box("Box", {5, 0.5f, 0}, {1, 1, 1}, 0);
    host::RaycastHit hit;
    ASSERT_TRUE(s.world.SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, 100, ~0, hit));
    // The distance is how far the centre travels: from y = 5 until it is one radius above the
    // ground, 5 - 0.5 = 4.5. The hit point is on the surface itself.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    // At height 0.5 a sphere of radius 0.25 clears the ground. It meets the box face at x = 4.5
    // when its centre reaches 4.25.
    ASSERT_TRUE(s.world.SphereCast({0, 0.5f, 0}, 0.25f, {1, 0, 0}, 100, ~0, hit));
    EXPECT_NEAR(hit.distance, 4.25f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
}

}  // namespace
}  // namespace physics_test
