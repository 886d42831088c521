#pragma once
// Pick-ups: small pooled world objects that the player takes.
#include <memory>
#include <string>

#include "platform/core/TypeInfo.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/AmmoTypes.h"

class SlowUpdateProc;

namespace Game::PickUps {

class PickUp : public platform::GameBehaviour {
public:
    // The visible part, turned about its own vertical axis every frame.
    platform::Ref<platform::GameObject> RotateCenter;

    PickUp();
    PickUp(const PickUp& other);
    ~PickUp() override;

    // The body that last touched the trigger volume; cleared when a body leaves it.
    platform::Ref<platform::Collider> tempCollider;

    // The take request (the take button's handler calls it for the touched pick-up): taken when
    // the touching body is the player's, or a vehicle of the player's faction.
    void PickUpThing();
    // Applies the kind's effect; the base is the common end of every take.
    virtual void TakePickUp();
    // Back to the pool; destroyed when the pool does not know it.
    void ReturnPickup();

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerStay(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

private:
    void Touch(platform::Collider* other);
    void SectorCheck();
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
};

// Pays a random amount of money (the counters add the VIP share).
class MoneyPickup : public PickUp {
public:
    void TakePickUp() override;
};

// Energy for a robot: adds to the player's stamina, up to its maximum.
class EnergyPickup : public PickUp {
public:
    float enegryCountInPickUp = 35.0f;
    void TakePickUp() override;
};

// One stack of its ammunition into the shared reserve.
class BulletsPickup : public PickUp {
public:
    AmmoTypes BulletType = AmmoTypes::None;
    void TakePickUp() override;
};

// The sizes of health pack; Random asks a generator for any of the three.
enum class HealthPackType : int32_t { Random = -1, Small = 0, Medium = 1, Large = 2 };
platform::TypeInfo& DescribeType(platform::TypeTag<HealthPackType>);

// Heals a share of the player's maximum health by its size; left in place for a player at full health.
class HealthPickup : public PickUp {
public:
    // The share of the maximum health each size heals.
    static float HealthPackValue(HealthPackType type);

    HealthPackType healthPackType = HealthPackType::Small;
    void TakePickUp() override;
};

class CollectionPickup : public PickUp {
public:
    enum class CollectionTypes { Umbrel = 0, Corliss = 1, Ovalier = 2 };

    CollectionTypes CollectionType = CollectionTypes::Umbrel;
    // Display name of the set; empty means the enumeration name.
    std::string m_ShowedName;
};

}  // namespace Game::PickUps
