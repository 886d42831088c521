/*
 * Lets the player take small world objects by walking or driving into them. Touching the trigger
 * volume shows the shared take button and records the pick-up in PlayerInteractionsManager;
 * PickUpThing later tests the touching body again and calls the virtual TakePickUp. The kinds
 * apply their effect there and then call the base, which reports to PickUpManager and gives the
 * object back to the pool. Separately, a slow check returns pick-ups whose sector is no longer
 * active, without marking them as taken.
 */
#include "missions/PickUp.h"

#include <cstdio>

#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/SlowUpdateProc.h"
#include "frontend/InGameLogManager.h"
#include "missions/PickUpManager.h"
#include "platform/math/Random.h"
#include "player/CharacterSensor.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/AmmoManager.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Game::PickUps {

// Defined here and not in the header, where SlowUpdateProc is only declared: the unique_ptr member
// needs the complete type to destroy it.
PickUp::PickUp() = default;
// A copy touches nothing yet.
PickUp::PickUp(const PickUp& other) : platform::GameBehaviour(other), RotateCenter(other.RotateCenter) {}
PickUp::~PickUp() = default;

void PickUp::Awake() { slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { SectorCheck(); }, 2.0f); }

void PickUp::FixedUpdate() {
    // Empty until this object's own Awake, because the copy constructor does not carry the checker
    // over.
    if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void PickUp::Update() {
    if (platform::GameObject* visible = RotateCenter.get()) visible->transform()->Rotate(platform::Vector3(0.0f, 1.0f, 0.0f));
}

void PickUp::SectorCheck() {
    SectorManager* sectors = SectorManager::InstanceOrNull();
    // Left behind in a sector that went to sleep: give it back.
    if (sectors && !sectors->IsInActiveSector(transform()->position())) ReturnPickup();
}

namespace {
// The player's proximity sensor on the body the collider belongs to (the sensor's own volume, or
// any collider of the player's body, whose rig holds the sensor).
bool IsPlayersBody(platform::Collider* c) {
    if (c->GetComponent<CharacterSensor>()) return true;
    PlayerManager* pm = PlayerManager::Instance();
    ::Player* player = pm ? pm->Player.get() : nullptr;
    if (!player) return false;
    // The body must sit on the player's own object; the sensor is looked for among its children,
    // since it may hang lower in the rig.
    platform::Rigidbody* body = c->attachedRigidbody();
    return body && body->gameObject() == player->gameObject() && player->GetComponentInChildren<CharacterSensor>();
}
// Only the player's body and the player's vehicles touch pick-ups (a layer matrix would keep the
// other bodies out; the city's props, people and traffic would otherwise show the take button).
bool CanTake(platform::Collider* c) {
    // The collider remembered since the touch may be gone by the time the button is pressed.
    if (!c) return false;
    if (IsPlayersBody(c)) return true;
    auto* vehicle = c->GetComponentInParent<Game::Vehicle::VehicleStatus>();
    return vehicle && vehicle->Faction == ::Faction::Player;
}
}  // namespace

void PickUp::OnTriggerEnter(platform::Collider* other) { Touch(other); }
void PickUp::OnTriggerStay(platform::Collider* other) { Touch(other); }

// Runs again for as long as the body stays inside, so the button returns after an overlapping
// pick-up hid it on exit. With several overlapping, the last one called is the one offered.
void PickUp::Touch(platform::Collider* other) {
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (!pim || !CanTake(other)) return;
    if (platform::GameObject* button = pim->GetWeaponButton.get()) button->SetActive(true);
    pim->pickup = this;
    tempCollider = other;
}

void PickUp::OnTriggerExit(platform::Collider* other) {
    if (!CanTake(other)) return;
    if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) {
        if (platform::GameObject* button = pim->GetWeaponButton.get()) button->SetActive(false);
        // Another pick-up may have taken over the slot meanwhile; its claim must survive this
        // exit.
        if (pim->pickup.get() == this) pim->pickup = nullptr;
    }
    tempCollider = nullptr;
}

void PickUp::PickUpThing() {
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (pim)
        if (platform::GameObject* button = pim->GetWeaponButton.get()) button->SetActive(false);
    if (CanTake(tempCollider.get())) {
        // Cleared before the take, which may send this object back to the pool while the slot
        // still points at it. If a health pack refuses, the next stay callback offers it again.
        if (pim && pim->pickup.get() == this) pim->pickup = nullptr;
        TakePickUp();
    }
}

void PickUp::TakePickUp() {
    // Reported first, so the pick-up leaves the dropped list before it is pooled and the cap
    // cannot return it a second time.
    PickUpManager::Instance()->OnTakedPickup(this);
    ReturnPickup();
}

void MoneyPickup::TakePickUp() {
    // The integer range leaves out its upper end, so the + 1 lets 120 itself come up: 80 to 120.
    const int amount = platform::Random::Range(PickUpManager::MinMoney, PickUpManager::MaxMoney + 1);
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::Money, std::to_string(amount));
    if (PlayerInfoManager* info = PlayerInfoManager::Instance()) info->ChangeInfoValue(PlayerInfoType::Money, amount, true);
    PickUp::TakePickUp();
}

void EnergyPickup::TakePickUp() {
    // The amount as a number reads: "35", "12.5".
    char amount[32];
    std::snprintf(amount, sizeof amount, "%g", static_cast<double>(enegryCountInPickUp));
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::Enegry, amount);
    PlayerManager* pm = PlayerManager::Instance();
    if (::Player* player = pm ? pm->Player.get() : nullptr) player->stats.stamina.Change(enegryCountInPickUp);
    PickUp::TakePickUp();
}

void BulletsPickup::TakePickUp() {
    if (AmmoManager* ammo = AmmoManager::Instance()) ammo->AddAmmo(BulletType);
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::Bullets, std::string(AmmoTypeName(BulletType)));
    PickUp::TakePickUp();
}

float HealthPickup::HealthPackValue(HealthPackType type) {
    switch (type) {
        // Random has no share of its own and falls to 0; GenerateHealthPackOnPoint turns it into a
        // real size before it picks a template.
        case HealthPackType::Small: return 0.2f;
        case HealthPackType::Medium: return 0.4f;
        case HealthPackType::Large: return 0.8f;
        default: return 0.0f;
    }
}

void HealthPickup::TakePickUp() {
    PlayerManager* pm = PlayerManager::Instance();
    ::Player* player = pm ? pm->Player.get() : nullptr;
    // Leaving without the base call keeps the pack in the world and not marked as taken.
    if (!player || player->Health.Current >= player->Health.Max) return;
    const float v = HealthPackValue(healthPackType);
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::HealthPack, std::to_string(static_cast<int>(v * 100.0f)));
    // The heal is cut to whole points while the message shows the percentage: a Small pack with a
    // maximum of 128 gives 25.6, so it heals 25 and reports 20.
    player->Health.Change(static_cast<float>(static_cast<int>(v * player->Health.Max)));
    PickUp::TakePickUp();
}

void PickUp::ReturnPickup() {
    // The object may be reused from the pool and must not start with the previous body.
    tempCollider = nullptr;
    if (!PoolManager::Instance()->ReturnToPool(gameObject())) platform::Object::Destroy(gameObject());
}

}  // namespace Game::PickUps
