// A wheel's model follows its wheel collider: wherever the model hangs, it stands where the
// collider's world pose says, through steering, spin, suspension travel and scaled parents.
#include <gtest/gtest.h>

#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameObject.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/SimpleWheelController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

namespace {

class WheelModelTest : public testing_support::VehicleWorldTest {};

struct ModelCase {
    const char* name;
    Vector3 bodyScale;
    Vector3 wheelScale;
    bool modelBelowWheel;  // otherwise below the body, beside the wheel
    bool onGround;         // otherwise hanging in the air at full travel
};

TEST_F(WheelModelTest, TheModelStandsWhereTheWheelsWorldPoseSays) {
    const ModelCase cases[] = {
        {"plain", Vector3::one(), Vector3::one(), true, true},
        {"squashed wheel", Vector3::one(), Vector3(1.0f, 0.5f, 1.5f), true, true},
        {"large car", Vector3(2, 2, 2), Vector3::one(), true, true},
        {"large car, squashed wheel in the air", Vector3(2, 2, 2), Vector3(0.8f, 1.25f, 1.0f), true, false},
        {"model beside the wheel", Vector3::one(), Vector3(1.0f, 0.5f, 1.0f), false, true},
    };
    float x = 0.0f;
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        x += 20.0f;
        // A car on four sprung wheels settles on the ground; a falling one hangs them in the air.
        GameObject* car = GameObject::Create("Car");
        car->transform()->set_localScale(c.bodyScale);
        const Quaternion turn = c.onGround ? Quaternion::Euler(0.0f, 35.0f, 0.0f) : Quaternion::Euler(4.0f, 35.0f, -3.0f);
        car->transform()->SetPositionAndRotation(Vector3(x, c.onGround ? 1.0f : 60.0f, 0), turn);
        auto* body = car->AddComponent<platform::Rigidbody>();
        body->set_mass(1500.0f);
        auto* box = car->AddComponent<platform::BoxCollider>();
        box->set_size(Vector3(2.0f, 0.6f, 4.0f));
        box->set_center(Vector3(0.0f, 0.6f, 0.0f));
        const Vector3 places[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
        platform::WheelCollider* colliders[4] = {};
        GameObject* models[4] = {};
        for (int i = 0; i < 4; ++i) {
            GameObject* wheel = GameObject::Create("Wheel");
            wheel->transform()->SetParent(car->transform(), false);
            wheel->transform()->set_localPosition(places[i]);
            wheel->transform()->set_localScale(c.wheelScale);
            colliders[i] = wheel->AddComponent<platform::WheelCollider>();
            colliders[i]->set_radius(0.4f);
            colliders[i]->set_center(Vector3(0.02f, 0.05f, -0.03f));
            const float steer[4] = {18.0f, -12.0f, 8.0f, -6.0f};
            colliders[i]->set_steerAngle(steer[i]);
            // A free wheel spins up under its motor.
            if (!c.onGround) colliders[i]->set_motorTorque(40.0f);
            models[i] = GameObject::Create("Model");
            models[i]->transform()->SetParent(c.modelBelowWheel ? wheel->transform() : car->transform(), false);
            auto* follow = wheel->AddComponent<Game::Vehicle::SimpleWheelController>();
            follow->Wheel = colliders[i];
            follow->WheelModel = models[i]->transform();
        }
        Run(2.0f);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            platform::WheelCollider* collider = colliders[i];
            EXPECT_EQ(collider->isGrounded(), c.onGround);
            Vector3 pos;
            Quaternion rot;
            collider->GetWorldPose(pos, rot);
            // The centre alone is the pose's, to the bit (the car's roll is steered by it).
            const Vector3 centre = collider->WorldCentre();
            EXPECT_EQ(centre.x, pos.x);
            EXPECT_EQ(centre.y, pos.y);
            EXPECT_EQ(centre.z, pos.z);
            // The pose of the frame the model was placed in: nothing moved since.
            EXPECT_LT(Vector3::Distance(models[i]->transform()->position(), pos), 1e-4f);
            EXPECT_LT(Quaternion::Angle(models[i]->transform()->rotation(), rot), 0.05f);
            // The wheel turned with its steering or spin, and hangs below its top.
            EXPECT_GT(Quaternion::Angle(rot, collider->transform()->rotation()), 5.0f);
            const Vector3 top = collider->transform()->TransformPoint(collider->center());
            EXPECT_GT(Vector3::Distance(top, pos), 0.05f);
        }
    }
}

}  // namespace
