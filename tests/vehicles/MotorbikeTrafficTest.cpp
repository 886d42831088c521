// Motorbikes in the city's traffic: the traffic sends them with an AI rider astride, and they ride
// the streets upright.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "npc/traffic/TrafficDriver.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "tests/GamePlaySupport.h"
#include "vehicles/DrivableMotorcycle.h"
#include "vehicles/DummyDriver.h"

using platform::Vector3;
using namespace Game::Traffic;
using namespace Game::Vehicle;

namespace {

class MotorbikeTrafficTest : public testing_support::FreshGamePlayTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FreshGamePlayTest::SetUp());
        Run(0.5f);
        traffic = &TrafficManager::Instance();
        platform::GameObject* t = platform::SceneFile::FindTemplate("Motorbike");
        ASSERT_NE(t, nullptr);
        motorbike = t->GetComponent<DrivableMotorcycle>();
        ASSERT_NE(motorbike, nullptr);
    }
    TrafficManager* traffic = nullptr;
    DrivableMotorcycle* motorbike = nullptr;
};

// The city's list holds motorbikes beside the cars, and a motorbike gets a rider of its own.
TEST_F(MotorbikeTrafficTest, TheCitysTrafficListsSendMotorbikesWithARider) {
    const auto& list = traffic->m_CitizenSpawnVehicles.m_VehicleList.Items();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const auto& v) { return v.get() == motorbike; }));
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const auto& v) { return v.get() != motorbike; })) << "no cars left";
    ASSERT_NE(traffic->VehicleDriversWeight.get(), nullptr);
    DummyDriver* rider = traffic->VehicleDriversWeight->GetVehicleDriver(motorbike);
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->gameObject()->name(), "DummyDriverBiker");
}

// With only motorbikes to send, the traffic's riders sit astride, ride upright and get somewhere.
TEST_F(MotorbikeTrafficTest, AiRidersRideTheStreetsUpright) {
    auto& list = traffic->m_CitizenSpawnVehicles.m_VehicleList.Items();
    list.clear();
    list.emplace_back(motorbike);
    std::map<const DrivableVehicle*, Vector3> firstSeen;
    float furthest = 0.0f, lowestUp = 1.0f;
    for (int s = 0; s < 20; ++s) {
        Run(1.0f);
        for (const auto& v : traffic->spawnedVehicle) {
            // Robot cars and the police come from lists of their own.
            if (!dynamic_cast<DrivableMotorcycle*>(v.get())) continue;
            const Vector3 p = v->transform()->position();
            auto [it, fresh] = firstSeen.emplace(v.get(), p);
            if (!fresh) furthest = std::max(furthest, Vector3::Distance(it->second, p));
            if (v->DummyDriver) lowestUp = std::min(lowestUp, v->transform()->up().y);
        }
    }
    EXPECT_GE(firstSeen.size(), 2u);
    EXPECT_GT(furthest, 30.0f) << "no rider got anywhere";
    EXPECT_GT(lowestUp, 0.8f) << "a ridden motorbike fell over";
    int ridden = 0;
    for (const auto& v : traffic->spawnedVehicle) {
        if (!dynamic_cast<DrivableMotorcycle*>(v.get()) || !v->DummyDriver) continue;  // or thrown off on the way
        ++ridden;
        EXPECT_NE(v->GetComponentInChildren<TrafficDriver>(), nullptr);
        EXPECT_TRUE(v->DummyDriver->HaveDriver());
        ASSERT_NE(v->CurrentDriver.get(), nullptr);
        EXPECT_EQ(v->CurrentDriver.get(), v->DummyDriver->DriverStatus.get());
        auto* model = v->DummyDriver->GetComponentInChildren<platform::Animator>();
        ASSERT_NE(model, nullptr);
        EXPECT_NE(model->controllerFile().find("MotoRider"), std::string::npos) << "the rider sits as in a car";
        EXPECT_EQ(v->MainRigidbody()->constraints(), platform::RigidbodyConstraints::FreezeRotationZ) << "the roll lock is off";
    }
    EXPECT_GE(ridden, 1);
}

}  // namespace
