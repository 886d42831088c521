// The same physics scene, stepped the same way from a reset, ends in the same poses bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace {

using namespace platform;
using namespace physics_test;

struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 velocity;
};

// A tumbling pile: boxes and spheres dropped at angles onto the ground and each other, a hinge, forces.
std::vector<Pose> RunPile() {
    Engine::Instance().Reset();
    MakeGround();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject* go = MakeBox("Box", Vector3((i % 3) * 0.7f, 1.0f + i * 0.9f, (i / 3) * 0.4f), Vector3(0.8f, 0.5f, 1.1f), 1.0f + i);
        go->transform()->set_rotation(Quaternion::Euler(i * 17.0f, i * 31.0f, i * 7.0f));
        bodies.push_back(go->GetComponent<Rigidbody>());
    }
    for (int i = 0; i < 4; ++i) {
        GameObject* go = GameObject::Create("Ball");
        go->transform()->set_position(Vector3(-2.0f + i * 0.3f, 2.0f + i, 0.5f));
        go->AddComponent<SphereCollider>()->set_radius(0.4f);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->AddForce(Vector3(3.0f * i, 0, -2.0f), ForceMode::Impulse);
        bodies.push_back(rb);
    }
    auto* hinge = bodies[0]->gameObject()->AddComponent<HingeJoint>();
    hinge->set_connectedBody(bodies[1]);
    Engine::Instance().Run(3.0f, 0.02f);
    std::vector<Pose> poses;
    for (Rigidbody* rb : bodies) poses.push_back({rb->transform()->position(), rb->transform()->rotation(), rb->velocity()});
    return poses;
}

bool SameBits(const Pose& a, const Pose& b) {
    return std::memcmp(&a.position, &b.position, sizeof(Vector3)) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof(Quaternion)) == 0 &&
           std::memcmp(&a.velocity, &b.velocity, sizeof(Vector3)) == 0;
}

TEST(PhysicsRepeatability, SameSceneSteppedTwiceFromAResetGivesTheSamePoses) {
    std::vector<Pose> first = RunPile();
    std::vector<Pose> second = RunPile();
    Engine::Instance().Reset();
    ASSERT_EQ(first.size(), second.size());
    bool moved = false;
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameBits(first[i], second[i]))
            << first[i].position.x << "," << first[i].position.y << "," << first[i].position.z << " vs " << second[i].position.x
            << "," << second[i].position.y << "," << second[i].position.z;
        moved = moved || first[i].position.y < 1.0f;
    }
    EXPECT_TRUE(moved);  // the pile fell, so the run exercised contacts
}

// Many islands, most with joints: chains of boxes hinged one to the next lying across the ground,
// a chain hung from the world, and loose boxes with none falling against each other, enough contacts and joints that the
// solver is given several batches of islands a step. Sensors on the chains and the loose boxes, a
// static wall and a trigger zone they meet give the islands' union pairs it must leave out.
std::vector<Pose> RunChains(bool bulletIslandSearch) {
    Engine::Instance().Reset();
    Physics::SetBulletIslandSearch(bulletIslandSearch);
    MakeGround();
    std::vector<Rigidbody*> bodies;
    for (int chain = 0; chain < 16; ++chain) {
        Rigidbody* previous = nullptr;
        for (int link = 0; link < 6; ++link) {
            GameObject* go = MakeBox("Link", Vector3(chain * 3.0f - 24.0f, 0.6f + 0.3f * (link % 2), link * 1.1f), Vector3(0.5f, 0.4f, 1.0f), 2.0f);
            go->transform()->set_rotation(Quaternion::Euler(chain * 5.0f, link * 11.0f, 0));
            auto* rb = go->GetComponent<Rigidbody>();
            if (previous) {
                auto* hinge = go->AddComponent<HingeJoint>();
                hinge->set_connectedBody(previous);
                hinge->set_anchor(Vector3(0, 0, -0.55f));
            }
            if (link == 0) {
                GameObject* sensor = GameObject::Create("Sensor");
                sensor->transform()->SetParent(go->transform(), false);
                auto* sphere = sensor->AddComponent<SphereCollider>();
                sphere->set_radius(1.5f);
                sphere->set_isTrigger(true);
            }
            previous = rb;
            bodies.push_back(rb);
        }
    }
    MakeBox("Wall", Vector3(0, 1.0f, -11.0f), Vector3(30, 2, 1));
    MakeBox("Zone", Vector3(0, 1.0f, 3.0f), Vector3(60, 2, 2))->GetComponent<Collider>()->set_isTrigger(true);
    GameObject* hung = MakeBox("Hung", Vector3(0, 4.0f, -6.0f), Vector3(0.3f, 1.0f, 0.3f), 1.0f);
    hung->AddComponent<HingeJoint>()->set_anchor(Vector3(0, 0.5f, 0));
    hung->GetComponent<Rigidbody>()->AddForce(Vector3(4, 0, 0), ForceMode::Impulse);
    bodies.push_back(hung->GetComponent<Rigidbody>());
    // Side by side, so they fall against each other: islands joined by touching alone.
    for (int i = 0; i < 10; ++i) bodies.push_back(MakeBox("Loose", Vector3(i * 0.95f - 10.0f, 1.0f + i * 0.2f, -10.0f), Vector3(1, 1, 1), 1.0f)->GetComponent<Rigidbody>());
    Engine::Instance().Run(2.0f, 0.02f);
    std::vector<Pose> poses;
    for (Rigidbody* rb : bodies) poses.push_back({rb->transform()->position(), rb->transform()->rotation(), rb->velocity()});
    Physics::SetBulletIslandSearch(false);
    return poses;
}

TEST(PhysicsRepeatability, IslandsWithJointsAreSolvedAsBulletsOwnSearchSolvesThem) {
    const std::vector<Pose> ours = RunChains(false);
    const std::vector<Pose> bullets = RunChains(true);
    Engine::Instance().Reset();
    ASSERT_EQ(ours.size(), bullets.size());
    bool swung = false;
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameBits(ours[i], bullets[i]));
        swung = swung || std::fabs(ours[i].velocity.x) > 0.01f;
    }
    EXPECT_TRUE(swung);  // the hung box still swings on its hinge, so joints were solved
}

}  // namespace
