#include "missions/PickUp.h"

#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/SlowUpdateProc.h"
#include "frontend/InGameLogManager.h"
#include "missions/PickUpManager.h"
#include "platform/math/Random.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "weapons/AmmoManager.h"
#include "platform/core/TypeInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Game::PickUps {

PickUp::PickUp() = default;
PickUp::PickUp(const PickUp& other) : platform::GameBehaviour(other), RotateCenter(other.RotateCenter) {}
PickUp::~PickUp() = default;

void PickUp::Awake() { slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { SectorCheck(); }, 2.0f); }

void PickUp::FixedUpdate() {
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

void PickUp::TakePickUp() {
    PickUpManager::Instance()->OnTakedPickup(this);
    ReturnPickup();
}

void MoneyPickup::TakePickUp() {
    const int amount = platform::Random::Range(PickUpManager::MinMoney, PickUpManager::MaxMoney + 1);
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::Money, std::to_string(amount));
    if (PlayerInfoManager* info = PlayerInfoManager::Instance()) info->ChangeInfoValue(PlayerInfoType::Money, amount, true);
    PickUp::TakePickUp();
}

void BulletsPickup::TakePickUp() {
    if (AmmoManager* ammo = AmmoManager::Instance()) ammo->AddAmmo(BulletType);
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::Bullets, std::string(AmmoTypeName(BulletType)));
    PickUp::TakePickUp();
}

float HealthPickup::HealthPackValue(HealthPackType type) {
    switch (type) {
        case HealthPackType::Small: return 0.2f;
        case HealthPackType::Medium: return 0.4f;
        case HealthPackType::Large: return 0.8f;
        default: return 0.0f;
    }
}

void HealthPickup::TakePickUp() {
    PlayerManager* pm = PlayerManager::Instance();
    ::Player* player = pm ? pm->Player.get() : nullptr;
    if (!player || player->Health.Current >= player->Health.Max) return;
    const float v = HealthPackValue(healthPackType);
    InGameLogManager::Instance()->RegisterNewMessage(MessageType::HealthPack, std::to_string(static_cast<int>(v * 100.0f)));
    player->Health.Change(static_cast<float>(static_cast<int>(v * player->Health.Max)));
    PickUp::TakePickUp();
}

void PickUp::ReturnPickup() {
    if (!PoolManager::Instance()->ReturnToPool(gameObject())) platform::Object::Destroy(gameObject());
}

}  // namespace Game::PickUps
