#include "missions/PickUp.h"

#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "foundation/SlowUpdateProc.h"
#include "missions/PickUpManager.h"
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

void PickUp::ReturnPickup() {
    if (!PoolManager::Instance()->ReturnToPool(gameObject())) platform::Object::Destroy(gameObject());
}

}  // namespace Game::PickUps
