#include "weapons/WeaponManager.h"

#include "frontend/UIGame.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

using namespace platform;

Ref<TraceSFX> TraceSFX::instance;
Ref<WaterSpraySFX> WaterSpraySFX::instance;
Ref<WeaponManager> WeaponManager::instance;

namespace {
void Place(Transform* t, const Vector3& position, const Vector3& direction) {
    t->set_position(position);
    if (direction.sqrMagnitude() > 1e-10f) t->set_rotation(Quaternion::LookRotation(direction));
}
void PlayAll(const std::vector<Ref<ParticleSystem>>& emitters) {
    for (const auto& e : emitters)
        if (ParticleSystem* p = e.get()) p->Play();
}
std::vector<Ref<ParticleSystem>> EmittersBelow(GameObject* go) {
    std::vector<Ref<ParticleSystem>> out;
    for (ParticleSystem* p : go->GetComponentsInChildren<ParticleSystem>(true)) out.emplace_back(p);
    return out;
}
}  // namespace

void GunSFX::Awake() { CollectEmitters(); }
void GunSFX::CollectEmitters() { emmiters = EmittersBelow(gameObject()); }

void GunSFX::Emit(const Vector3& position, const Vector3& direction) {
    Place(transform(), position, direction);
    PlayAll(emmiters);
}

void TraceSFX::Awake() {
    GunSFX::Awake();
    instance = this;
}
void TraceSFX::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void WaterSpraySFX::Awake() {
    emmiters = EmittersBelow(gameObject());
    instance = this;
}
void WaterSpraySFX::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}
void WaterSpraySFX::Emit(const Vector3& position) {
    transform()->set_position(position);
    PlayAll(emmiters);
}

void WeaponManager::Awake() {
    instance = this;
    if (Light* l = FlashLight.get()) l->intensity = 0.0f;
}

void WeaponManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

GunSFX* WeaponManager::GetShotSFX(ShotSFXType type) const {
    switch (type) {
        case ShotSFXType::AlternativeLaser: return AlternativeLaserShotSfx.get();
        case ShotSFXType::Laser: return LaserShotSfx.get();
        default: return GunShotSfx.get();
    }
}

void WeaponManager::StartShootSFX(Transform* parent, ShotSFXType type) {
    if (!parent) return;
    if (Light* l = FlashLight.get()) {
        l->transform()->SetParent(parent, false);
        l->transform()->set_localPosition(Vector3::zero());
        l->intensity = 1.0f;
    }
    isFlashing = true;
    flashTimeout = FlashDuration;
    if (GunSFX* sfx = GetShotSFX(type)) sfx->Emit(parent->position(), parent->forward());
}

void WeaponManager::StopShootSFX() {
    if (Light* l = FlashLight.get()) l->intensity = 0.0f;
    isFlashing = false;
}

void WeaponManager::Update() {
    if (!DoFlash || !isFlashing) return;
    flashTimeout -= Time::deltaTime();
    if (flashTimeout < 0.0f) StopShootSFX();
}

void WeaponManager::ResetShootSFX() {
    StopShootSFX();
    if (Light* l = FlashLight.get()) l->transform()->SetParent(transform(), false);
    for (GunSFX* sfx : {GunShotSfx.get(), LaserShotSfx.get(), AlternativeLaserShotSfx.get()})
        if (sfx) sfx->transform()->SetParent(transform(), false);
}

void WeaponManager::StartTraceSfx(Transform* parent, GameObject* trace, const Vector3& direction, float length) {
    TraceSFX* sfx = TraceSFX::Instance();
    if (!sfx || !parent) return;
    sfx->Emit(parent->position(), direction);
}

void WeaponManager::CloseWeaponPanel() {
    if (GameObject* panel = chooseWeaponPanel.get()) panel->SetActive(false);
    if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance()) ui->Resume();
}
