// The garage sensor on a small quay with the city's car templates (strays cleared, the player on foot
// or driving the old vehicle elsewhere keeping a new choice waiting, a vehicle pooled inside) and the
// police car's siren (its seated driver, the light and mark timing, the driver's exit, the player at
// the wheel).
#include <gtest/gtest.h>

#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "tests/TestSupport.h"
#include "tests/vehicles/FlatGround.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/DummyDriver.h"
#include "vehicles/GarageSensor.h"
#include "vehicles/PoliceSiren.h"
#include "vehicles/VehicleSource.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using namespace Game::Vehicle;

namespace {

// Drives the garage sensor and the police siren with cars taken from the scene file's templates,
// on the ground and with the pool manager that the base fixture sets up. The garage tests build a
// respawner and a trigger volume around it, then ask the sensor for another car and look at what
// the respawner controls and what the pool still counts as taken. The siren tests take a police
// car, with or without a seated driver, and read its lights, marks and audio source. Play advances
// through Run and Frame, so an expectation placed straight after a call checks what that call did
// by itself.
class VehicleSideTest : public testing_support::VehicleWorldTest {
protected:
    GameObject* Template(const char* name) { return platform::SceneFile::FindTemplate(name); }
    // Hides the base fixture's template of the same name. This one runs no play after the take and
    // passes the template on unchecked, so the name must be one the scene file holds.
    GameObject* Take(const char* templ, const Vector3& at) { return pools->GetFromPool(Template(templ), at, Quaternion::identity()); }
};

// ---- The garage ----

class GarageTest : public VehicleSideTest {
protected:
    void SetUp() override {
        VehicleSideTest::SetUp();
        GameObject* garage = GameObject::Create("Garage");
        GameObject* spot = GameObject::Create("GarageSpot");
        spot->transform()->SetParent(garage->transform(), false);
        spot->transform()->set_localPosition(Vector3(0, 0.1f, 0));
        // Inactive while the garage is being wired, so the respawner does not start before its
        // prefab, the volume and the sensor are in place.
        spot->SetActive(false);
        respawner = spot->AddComponent<ControlableObjectRespawner>();
        respawner->ObjectPrefab = Template("Car");
        GameObject* volume = GameObject::Create("GarageSensor");
        volume->transform()->SetParent(garage->transform(), false);
        volume->transform()->set_localPosition(Vector3(0, 1.6f, 0));
        volume->set_layer(platform::LayerNames::NameToLayer("Ignore Raycast"));
        auto* box = volume->AddComponent<platform::BoxCollider>();
        box->set_isTrigger(true);
        // Centred 1.6 m up, the box spans y 0.2 to 3.0, clear of the ground's top at 0, and
        // reaches 2.9 m to either side and 3.9 m to front and back. The positions used in the
        // tests are chosen against these limits.
        box->set_size(Vector3(5.8f, 2.8f, 7.8f));
        sensor = volume->AddComponent<GarageSensor>();
        sensor->GarageRespawner = respawner;
        spot->SetActive(true);  // places the garage's car
        // Gives the trigger time to report the placed car, so a test may read enteredVehicles
        // without running play first.
        Run(0.3f);
        ASSERT_NE(respawner->GetControlledObject(), nullptr);
    }
    // A person on foot: a body on the "Character" layer.
    GameObject* Walker(const Vector3& at) {
        GameObject* go = GameObject::Create("Walker");
        go->set_layer(platform::LayerNames::NameToLayer("Character"));
        go->transform()->set_position(at);
        auto* rb = go->AddComponent<platform::Rigidbody>();
        // Kinematic, so gravity and contacts leave the walker where a test put it.
        rb->set_isKinematic(true);
        auto* c = go->AddComponent<platform::CapsuleCollider>();
        c->set_height(1.8f);
        // Half of the 1.8 m height, which puts the capsule's lower end at the object's position:
        // `at` is where the feet stand.
        c->set_center(Vector3(0, 0.9f, 0));
        return go;
    }
    // Asks the respawner afresh on each call, so after a swap it gives the new car while a pointer
    // saved earlier still names the old one.
    GameObject* Placed() { return respawner->GetControlledObject(); }
    ControlableObjectRespawner* respawner = nullptr;
    GarageSensor* sensor = nullptr;
};

TEST_F(GarageTest, TheSensorCountsTheCarStandingInsideOnce) {
    EXPECT_EQ(sensor->enteredVehicles.size(), 1u);
    EXPECT_EQ(GarageSensor::Instance(), sensor);
}

TEST_F(GarageTest, ANewChoiceSendsTheCarsInsideBackToThePoolAndPlacesTheChoiceAtOnce) {
    GameObject* old = Placed();
    GameObject* stray = Take("Car", Vector3(0.5f, 0.1f, 2.0f));
    Run(0.2f);
    ASSERT_EQ(sensor->enteredVehicles.size(), 2u);
    // The choice is another template than the two cars inside, so neither of them can be handed
    // out again as the new car and blur the checks on `old` and `stray`. No play runs before those
    // checks: the swap has to be complete when the call returns.
    sensor->SpawnNewVehicle(Template("PoliceCar"));
    EXPECT_EQ(pools->PrefabOf(old), nullptr);
    EXPECT_EQ(pools->PrefabOf(stray), nullptr);
    ASSERT_NE(Placed(), nullptr);
    EXPECT_EQ(pools->PrefabOf(Placed()), Template("PoliceCar"));
    EXPECT_FALSE(sensor->spawnRequest);
    EXPECT_EQ(sensor->newVehicle.get(), nullptr);
}

TEST_F(GarageTest, APersonStandingInsideDelaysTheChoiceUntilTheCheckAfterTheyLeave) {
    GameObject* old = Placed();
    // Inside the volume's limits of 2.9 m and 3.9 m, but in a corner away from the car in the
    // middle.
    GameObject* walker = Walker(Vector3(2.2f, 0.0f, -3.0f));
    Run(0.3f);
    sensor->SpawnNewVehicle(Template("PoliceCar"));
    EXPECT_TRUE(sensor->spawnRequest);
    EXPECT_EQ(Placed(), old);
    EXPECT_EQ(respawner->ObjectPrefab.get(), Template("PoliceCar")) << "the respawner already holds the choice";
    // Longer than the 2.2 s in which the second wait expects a retry to succeed, so a retry has
    // already come and found the garage busy.
    Run(2.5f);
    EXPECT_EQ(Placed(), old) << "busy while they stand inside";
    // Transform and body are moved together, so neither can bring the walker back to the other's
    // old position.
    walker->transform()->set_position(Vector3(30, 0, 30));
    walker->GetComponent<platform::Rigidbody>()->set_position(Vector3(30, 0, 30));
    Run(2.2f);
    EXPECT_FALSE(sensor->spawnRequest);
    ASSERT_NE(Placed(), nullptr);
    EXPECT_EQ(pools->PrefabOf(Placed()), Template("PoliceCar"));
}

TEST_F(GarageTest, WhileTheOldCarIsAwayFromTheGarageTheChoiceWaits) {
    GameObject* old = Placed();
    old->GetComponent<platform::Rigidbody>()->set_position(Vector3(40, 0.1f, 0));
    old->transform()->set_position(Vector3(40, 0.1f, 0));
    Run(0.3f);
    // An empty volume is not enough for a swap: the respawner still controls a car, now 40 m away,
    // and that car must not be pulled back to the pool.
    ASSERT_TRUE(sensor->enteredVehicles.empty());
    sensor->SpawnNewVehicle(Template("PoliceCar"));
    Run(2.2f);
    EXPECT_TRUE(sensor->spawnRequest);
    EXPECT_EQ(Placed(), old);
    EXPECT_NE(pools->PrefabOf(old), nullptr) << "left where it was";
}

TEST_F(GarageTest, ACarPooledInsideTheGarageDoesNotKeepItBusy) {
    GameObject* stray = Take("Car", Vector3(0.5f, 0.1f, 2.0f));
    Run(0.2f);
    pools->ReturnToPool(Placed());
    pools->ReturnToPool(stray);
    // A volume need not hear a vehicle leave that way: as if it had not, the stray is still listed.
    if (sensor->enteredVehicles.empty()) sensor->enteredVehicles.emplace_back(stray->GetComponentInChildren<VehicleSource>(true));
    // The check also prunes: an entry whose vehicle has gone back to the pool must neither block
    // the spawn nor stay in the list.
    EXPECT_TRUE(sensor->CheckSpawnAvaible());
    EXPECT_TRUE(sensor->enteredVehicles.empty());
    sensor->SpawnNewVehicle(Template("Car"));
    EXPECT_NE(Placed(), nullptr);
}

TEST_F(GarageTest, ADisabledSensorDropsItsRequestAndRetriesWhenEnabledAgain) {
    Walker(Vector3(2.2f, 0.0f, -3.0f));
    Run(0.3f);
    sensor->SpawnNewVehicle(Template("PoliceCar"));
    ASSERT_TRUE(sensor->spawnRequest);
    // Disabling clears the pending flag but keeps newVehicle, and that kept choice is what
    // enabling asks for again. The walker is still inside, so the repeated request goes back to
    // waiting instead of placing the car.
    sensor->set_enabled(false);
    EXPECT_FALSE(sensor->spawnRequest);
    EXPECT_EQ(sensor->newVehicle.get(), Template("PoliceCar"));
    sensor->set_enabled(true);
    EXPECT_TRUE(sensor->spawnRequest) << "still busy: asked again";
}

// ---- The siren ----

class SirenTest : public VehicleSideTest {
protected:
    // Also fills `car` and `siren` for the test; `driver` stays null when no driver is wanted. The
    // driver is seated before any play runs, so he is there when the siren makes its delayed
    // start.
    DrivableCar* PoliceCar(bool withDriver) {
        GameObject* go = Take("PoliceCar", Vector3(0, 0.1f, 0));
        if (withDriver) {
            GameObject* seat = GameObject::Create("DummyDriver");
            seat->transform()->SetParent(go->transform(), false);
            driver = seat->AddComponent<DummyDriver>();
        }
        car = go->GetComponent<DrivableCar>();
        siren = go->GetComponent<PoliceSiren>();
        return car;
    }
    bool Red() const { return siren->RedLight->activeSelf(); }
    bool Blue() const { return siren->BlueLight->activeSelf(); }
    DrivableCar* car = nullptr;
    PoliceSiren* siren = nullptr;
    DummyDriver* driver = nullptr;
};

TEST_F(SirenTest, WithADriverTheSirenStartsAFifthOfASecondAfterTheTakeAndTheLightsAlternateEveryHalfSecond) {
    PoliceCar(true);
    ASSERT_NE(siren, nullptr);
    // 0.16 s and then 0.16 + 0.08 = 0.24 s lie on either side of the 0.2 s delay.
    Run(0.16f);
    EXPECT_FALSE(siren->working);
    EXPECT_FALSE(siren->SirenAudioSource->isPlaying());
    Run(0.08f);
    ASSERT_TRUE(siren->working);
    EXPECT_TRUE(siren->SirenAudioSource->isPlaying());
    EXPECT_EQ(siren->SirenAudioSource->clip(), siren->SirenSound);
    // The first flip comes with the first step of the siren, then one every half second.
    Frame();
    EXPECT_TRUE(Red());
    EXPECT_FALSE(Blue());
    Run(0.5f);
    EXPECT_FALSE(Red());
    EXPECT_TRUE(Blue());
    Run(0.5f);
    EXPECT_TRUE(Red());
    EXPECT_FALSE(Blue());
}

TEST_F(SirenTest, TheMarksChangeEveryFifteenFrames) {
    PoliceCar(true);
    Run(0.3f);
    ASSERT_TRUE(siren->working);
    EXPECT_NE(siren->RedMark->activeSelf(), siren->BlueMark->activeSelf());
    // Find a change, then the next one comes fifteen frames later.
    bool red = siren->RedMark->activeSelf();
    // The phase at this point is unknown, but a change is due within 15 frames; the limit of 16
    // ends the loop if the marks never change.
    for (int i = 0; i < 16 && siren->RedMark->activeSelf() == red; ++i) Frame();
    ASSERT_NE(siren->RedMark->activeSelf(), red);
    red = siren->RedMark->activeSelf();
    // Counted from the frame of the change: 14 frames keep the mark as it is and the 15th flips
    // it.
    for (int i = 0; i < 14; ++i) Frame();
    EXPECT_EQ(siren->RedMark->activeSelf(), red);
    Frame();
    EXPECT_NE(siren->RedMark->activeSelf(), red);
    EXPECT_NE(siren->RedMark->activeSelf(), siren->BlueMark->activeSelf());
}

TEST_F(SirenTest, TheDriversExitStopsEverythingAtOnce) {
    PoliceCar(true);
    Run(1.0f);
    ASSERT_TRUE(siren->working);
    driver->DummyExitEvent.Invoke();
    EXPECT_FALSE(siren->working);
    EXPECT_FALSE(siren->SirenAudioSource->isPlaying());
    EXPECT_FALSE(Red());
    EXPECT_FALSE(Blue());
    EXPECT_FALSE(siren->RedMark->activeSelf());
    EXPECT_FALSE(siren->BlueMark->activeSelf());
    // Two half-second light intervals, so a flip still scheduled after the exit would show here.
    Run(1.0f);
    EXPECT_FALSE(Red() || Blue());
}

TEST_F(SirenTest, AParkedPoliceCarStaysSilentAndDarkUntilThePlayerDrivesIt) {
    PoliceCar(false);
    Run(1.5f);
    EXPECT_FALSE(siren->working);
    EXPECT_FALSE(Red() || Blue());
    car->Drive(nullptr);
    ASSERT_TRUE(car->controller);
    Run(0.6f);
    EXPECT_TRUE(siren->working);
    // Which lamp is lit depends on when the siren started, so either will do.
    EXPECT_TRUE(Red() || Blue());
    car->GetOut();
    Run(2.0f);
    EXPECT_FALSE(siren->working);
    EXPECT_FALSE(Red() || Blue());
}

TEST_F(SirenTest, APooledPoliceCarComesBackSwitchedOff) {
    PoliceCar(true);
    Run(1.0f);
    ASSERT_TRUE(siren->working);
    pools->ReturnToPool(car->gameObject());
    EXPECT_FALSE(siren->working);
    // The clip is dropped as well as stopped, so the next start has to assign it again.
    EXPECT_EQ(siren->SirenAudioSource->clip(), nullptr);
}

}  // namespace
