/*
 * Builds the objects physics tests work on and keeps a log of the messages they get. MakeBox
 * places a box collider and gives it a body only when it has mass. Recorder, added to such an
 * object, turns each collision or trigger callback into an event through Add, and tests read the
 * log back with Count and FirstStep.
 */
#pragma once
// Builders for physics tests: boxes, spheres and a message recorder.
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameBehaviour.h"

namespace physics_test {

using namespace platform;

inline GameObject* MakeBox(const std::string& name, const Vector3& pos, const Vector3& size, float mass = 0.0f) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(pos);
    go->AddComponent<BoxCollider>()->set_size(size);
    // With the default mass of 0 the box gets no Rigidbody and stays a static collider.
    if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
    return go;
}

// Centred at -0.5 and 1 high, so its top lies at y = 0.
inline GameObject* MakeGround() { return MakeBox("Ground", Vector3(0, -0.5f, 0), Vector3(200, 1, 200)); }

// Records physics messages with the physics step they came in.
class Recorder : public GameBehaviour {
public:
    struct Event {
        std::string kind;
        long step;
        Collider* other;
    };
    std::vector<Event> events;
    std::vector<Collision> collisions;

    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& e : events) n += e.kind == kind;
        return n;
    }
    long FirstStep(const std::string& kind) const {
        for (auto& e : events)
            if (e.kind == kind) return e.step;
        // -1 stands for a kind that was not recorded.
        return -1;
    }
    // Only an enter keeps the whole Collision as well.
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c.collider()), collisions.push_back(c); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.collider()); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider()); }
    void OnTriggerEnter(Collider* o) override { Add("TriggerEnter", o); }
    void OnTriggerStay(Collider* o) override { Add("TriggerStay", o); }
    void OnTriggerExit(Collider* o) override { Add("TriggerExit", o); }

private:
    void Add(const char* k, Collider* o) { events.push_back({k, Engine::Instance().Stats().physicsSteps, o}); }
};

}  // namespace physics_test
