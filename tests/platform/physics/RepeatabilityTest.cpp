// The same physics scene, stepped the same way from a reset, ends in the same poses bit for bit.
#include <gtest/gtest.h>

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

}  // namespace
