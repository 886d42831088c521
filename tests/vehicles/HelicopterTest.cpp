// The helicopter on a small scene: the 5 s before control, lift only after the spin-up, the ceiling,
// leaving in the air, the panel's get-out button written by the flown helicopter only, and the
// guards on a missing cabin attachment and a zero blade speed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vehicles/HelicopterControlPanel.h"
#include "foundation/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/HelicopterController.h"
#include "vehicles/HelicopterGunController.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "weapons/TargetManager.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using platform::VirtualInput;
using namespace Game::Vehicle;

namespace {

// Flies the template helicopter over flat ground by setting virtual axes and buttons, or by
// calling the controller directly, and reads back the blades, the body and the weapons. A test
// takes a settled helicopter, boards it to get its controller, and then either plays through the
// locked first seconds and the spin-up or writes those states itself to begin in flight. Input
// left held by a test is cleared in the base fixture's TearDown.
class HelicopterTest : public testing_support::VehicleWorldTest {
protected:
    // The half second of settling lets it come to rest from 0.2 m up. A helicopter taken high in
    // the air has that time to fall, so tests that need an exact height or speed set it again
    // afterwards.
    DrivableHelicopter* Heli(const Vector3& at = Vector3(0, 0.2f, 0)) { return Take<DrivableHelicopter>("Helicopter", at, 0.5f); }
    // Needs a non-null helicopter. The result is null when boarding gave no controller or one of
    // another type.
    HelicopterController* Fly(DrivableHelicopter* h) {
        h->Drive(nullptr);
        return dynamic_cast<HelicopterController*>(h->controller.get());
    }
};

TEST_F(HelicopterTest, ForFiveSecondsAfterGettingInInputIsIgnored) {
    DrivableHelicopter* h = Heli();
    ASSERT_NE(h, nullptr);
    HelicopterController* c = Fly(h);
    ASSERT_NE(c, nullptr);
    // Both axes are held from the start, so the zeros below mean that input was ignored, not that
    // there was none.
    VirtualInput::SetAxis("Vertical_Heli", 1.0f);
    VirtualInput::SetAxis("Vertical", 1.0f);
    Run(4.8f);
    EXPECT_FALSE(c->IsInitialized);
    EXPECT_FLOAT_EQ(h->bladesRotateSpeed, 0.0f);
    EXPECT_FLOAT_EQ(c->verticalForce, 0.0f);
    // 4.8 + 0.4 = 5.2 s, so the two sets of checks lie on either side of the 5 s limit.
    Run(0.4f);
    EXPECT_TRUE(c->IsInitialized);
    EXPECT_GT(h->bladesRotateSpeed, 0.0f);
}

TEST_F(HelicopterTest, ItLiftsOnlyOnceTheRotorsHaveSpunUp) {
    DrivableHelicopter* h = Heli();
    ASSERT_NE(h, nullptr);
    HelicopterController* c = Fly(h);
    ASSERT_NE(c, nullptr);
    Run(5.1f);
    VirtualInput::SetAxis("Vertical_Heli", 1.0f);
    const float ground = h->transform()->position().y;
    Run(9.0f);  // the rotors are at about 9 of the 10 they need
    EXPECT_FALSE(c->avaibleToFly);
    EXPECT_TRUE(h->MainRigidbody()->useGravity());
    EXPECT_NEAR(h->transform()->position().y, ground, 0.1f);
    // Gaining about 1 a second, the rotors pass 10 roughly one second into this run, which leaves
    // some two seconds to climb the 2 m.
    Run(3.0f);
    EXPECT_TRUE(c->avaibleToFly);
    EXPECT_FALSE(h->MainRigidbody()->useGravity());
    EXPECT_GT(h->transform()->position().y, ground + 2.0f);
}

TEST_F(HelicopterTest, AtThreeHundredTheClimbTurnsToFullDescent) {
    DrivableHelicopter* h = Heli(Vector3(0, 300.5f, 0));
    ASSERT_NE(h, nullptr);
    HelicopterController* c = Fly(h);
    ASSERT_NE(c, nullptr);
    // Writing the flag and the blade speed skips the 5 s wait and the spin-up, so the height alone
    // decides what VerticalControl does.
    c->IsInitialized = true;
    h->bladesRotateSpeed = c->MaxBladesRotateSpeed;
    // Set again because the craft may have sunk below 300 while it settled.
    h->MainRigidbody()->set_position(Vector3(0, 301.0f, 0));
    Frame();
    c->VerticalControl(1.0f);
    EXPECT_FLOAT_EQ(c->verticalForce, -c->MaxVerticalVelocity);
    // Below the ceiling the same input climbs.
    h->MainRigidbody()->set_position(Vector3(0, 100.0f, 0));
    Frame();
    // The call above left the force at its full negative value. Starting from there, one step
    // upward could still end below zero and hide the climb.
    c->verticalForce = 0.0f;
    c->VerticalControl(1.0f);
    EXPECT_GT(c->verticalForce, 0.0f);
}

TEST_F(HelicopterTest, LeavingInTheAirStopsControlAndTipsItOverLater) {
    DrivableHelicopter* h = Heli(Vector3(0, 30.0f, 0));
    ASSERT_NE(h, nullptr);
    HelicopterController* c = Fly(h);
    ASSERT_NE(c, nullptr);
    c->IsInitialized = true;
    c->avaibleToFly = true;
    h->bladesRotateSpeed = c->MaxBladesRotateSpeed;
    platform::Rigidbody* rb = h->MainRigidbody();
    // Puts the craft in the state of steady flight: gravity off and no speed left from settling.
    // Gravity coming back on is then the sign that it has tipped.
    rb->set_useGravity(false);
    rb->set_velocity(Vector3::zero());
    Frame();
    ASSERT_FALSE(c->IsGrounded());
    h->GetOut();
    EXPECT_FALSE(c->IsInitialized);
    Run(2.5f);
    EXPECT_FALSE(rb->useGravity()) << "tipped before 2.7 s";
    // 2.5 + 0.4 = 2.9 s, just past the 2.7 s mark, with about 0.2 s for the push, the roll and the
    // fall to show in the velocities.
    Run(0.4f);
    EXPECT_TRUE(rb->useGravity());
    // Pushed to its right and set rolling about its backward axis.
    EXPECT_LT(Vector3::Dot(rb->angularVelocity(), h->transform()->forward()), -0.02f);
    EXPECT_GT(Vector3::Dot(rb->velocity(), h->transform()->right()), 1.0f);
    EXPECT_LT(rb->velocity().y, 0.0f);
}

TEST_F(HelicopterTest, WithoutItsCabinAttachmentTheControllerStillGoesBackToItsPool) {
    DrivableHelicopter* h = Heli();
    ASSERT_NE(h, nullptr);
    // Cleared before boarding, because the attachment is wanted when the controller takes over.
    h->VehicleSpecificPrefab = nullptr;
    // Opened before boarding so that a warning logged during Drive is caught too.
    platform::LogCapture log;
    HelicopterController* c = Fly(h);
    ASSERT_NE(c, nullptr);
    // Saved while the helicopter is still flown, so the controller's object can be examined after
    // GetOut.
    GameObject* controllerObject = c->gameObject();
    h->GetOut();
    Run(0.2f);
    EXPECT_FALSE(controllerObject->activeSelf());
    bool warned = false;
    for (const auto& e : log.Entries()) warned |= e.message.find("no HelicopterSpecific") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(HelicopterTest, OnlyTheFlownHelicopterWritesThePanelsGetOutButton) {
    GameObject* panelObject = GameObject::Create("Copter");
    auto* panel = panelObject->AddComponent<::HelicopterControlPanel>();
    panel->GetOutButton = GameObject::Create("GetOut");
    // Starts hidden, so a parked helicopter that showed it would be noticed.
    panel->GetOutButton->SetActive(false);
    DrivableHelicopter* parked = Heli(Vector3(0, 0.2f, 0));
    ASSERT_NE(parked, nullptr);
    Run(0.5f);
    EXPECT_FALSE(panel->GetOutButton->activeSelf()) << "a parked helicopter showed the hero on foot a get-out button";
    DrivableHelicopter* flown = Heli(Vector3(20, 0.2f, 0));
    ASSERT_NE(Fly(flown), nullptr);
    // Well within the 5 s without control: the button does not wait for them. The parked
    // helicopter is still in the scene and must not hide it again.
    Run(0.3f);
    EXPECT_TRUE(panel->GetOutButton->activeSelf());  // it stands on the ground
}

TEST_F(HelicopterTest, ATopBladeSpeedOfZeroLeavesDragAndPitchFinite) {
    DrivableHelicopter* h = Heli();
    ASSERT_NE(h, nullptr);
    h->maxBladeRotateSpeed = 0.0f;
    // With a top speed of 0, a plain ratio would be 5 / 0, which is infinite; the finite checks
    // would catch that as well as a NaN.
    h->bladesRotateSpeed = 5.0f;
    Run(0.2f);
    EXPECT_TRUE(std::isfinite(h->MainRigidbody()->drag()));
    ASSERT_NE(h->bladesAudioSource.get(), nullptr);
    EXPECT_TRUE(std::isfinite(h->bladesAudioSource->pitch()));
}

// The flown helicopter carries its guns: the minigun under the nose, the rockets from the pods in
// turn, the real panel's reload image written; getting out gives the weapons back.
TEST_F(HelicopterTest, TheFlownHelicopterFiresRocketsFromItsPodsInTurn) {
    GameObject* panelObject = GameObject::Create("Copter");
    auto* panel = panelObject->AddComponent<::HelicopterControlPanel>();
    panel->ReloadIndicator = GameObject::Create("Reload")->AddComponent<platform::Image>();
    auto* eye = GameObject::Create("Camera")->AddComponent<platform::Camera>();
    auto* aim = GameObject::Create("Aiming")->AddComponent<TargetManager>();
    // The panel, the camera and the aiming object exist before boarding, as the guns are set up
    // during Drive: the checks after Fly find both weapons without any play in between.
    aim->Camera = eye;
    DrivableHelicopter* h = Heli();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(Fly(h), nullptr);
    ASSERT_NE(h->gunControllerLocal.get(), nullptr) << "the helicopter template carries no gun controller";
    auto* gun = h->gunControllerLocal->GetComponent<HelicopterGunController>();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->minigunInstance.get(), nullptr);
    ASSERT_NE(gun->launcherInstance.get(), nullptr);
    EXPECT_TRUE(gun->minigunInstance->transform()->IsChildOf(h->MinigunPoint.get()));
    ASSERT_EQ(h->RocketsPoints.size(), 2u);
    EXPECT_TRUE(gun->launcherInstance->transform()->IsChildOf(h->RocketsPoints[0].get()));
    Run(5.2f);  // boarded
    // Twice the 10 needed for lift, so the craft counts as spun up when it is moved into the air.
    h->bladesRotateSpeed = 20.0f;
    h->transform()->set_position(Vector3(0, 30, 0));
    eye->transform()->set_position(Vector3(0, 33, -12));
    Run(0.1f);
    ASSERT_FALSE(h->IsGrounded());
    VirtualInput::Press("Fire2");
    Run(0.1f);
    // The index names the pod that fires next: 1 after pod 0 has fired, then back to 0 after pod
    // 1, as there are two pods.
    EXPECT_EQ(gun->currentLauncherPointIndex, 1) << "the first rocket did not leave pod 0";
    Run(0.45f);
    EXPECT_EQ(gun->currentLauncherPointIndex, 0) << "the second rocket did not leave pod 1";
    // The button has now been held for 0.1 + 0.45 + 1.3 = 1.85 s.
    Run(1.3f);  // the last two of the pods' four, then the empty launcher reloads
    VirtualInput::Release("Fire2");
    EXPECT_TRUE(gun->launcherInstance->IsRecharging);
    EXPECT_LT(panel->ReloadIndicator->fillAmount(), 0.5f);
    // Saved before GetOut, which clears gunControllerLocal and gives the weapons back.
    GameObject* minigun = gun->minigunInstance->gameObject();
    h->GetOut();
    EXPECT_EQ(h->gunControllerLocal.get(), nullptr);
    EXPECT_FALSE(minigun->activeSelf()) << "the minigun stayed out of its pool";
}

}  // namespace
