/*
 * Keeps track of which body the player currently has, swaps it for another one and restores the
 * default. SetDefualtPlayer records the scene's body as both current and default; SwitchPlayer and
 * ResetPlayer then move only the current references, so the default set stays available for the
 * way back. Both swaps go in the same order: stand the old body up, carry its place over, rebind
 * the references, replace the ragdoll, then set up managers, UI, initializer and camera. The
 * remaining methods answer questions about the current body, such as what to aim at and whether a
 * line to it is clear, and kill it when it drops below the world floor.
 */
#include "player/PlayerManager.h"

#include <algorithm>

#include "camera/CameraCollision.h"
#include "camera/CameraManager.h"
#include "npc/RagdollStatus.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerInitializer.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerSetuper.h"
#include "player/PlayerSetuperHelper.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/Transformer.h"
#include "weapons/RangedWeapon.h"
#include "weapons/WeaponController.h"

using platform::GameObject;
using platform::Vector3;

platform::Ref<PlayerManager> PlayerManager::instance;

// Looks the manager up in the scene while the reference is empty, so a caller that runs before
// Awake can still find it. The result is null when the scene has none.
PlayerManager* PlayerManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<PlayerManager>();
    return instance.get();
}

void PlayerManager::Awake() {
    instance = this;
    SetDefualtPlayer();
}

void PlayerManager::OnDestroy() {
    // Clears the reference only if it still points here; another manager that has since registered
    // itself keeps its place.
    if (instance.get() == this) instance = nullptr;
}

void PlayerManager::FixedUpdate() {
    ::Player* p = Player.get();
    // Once Dead is set, the fall no longer deals a hit on every physics step.
    if (!p || p->Dead) return;
    platform::Transform* hips = p->GetRagdollHips();
    // The ragdoll's hips decide the height when there are any, otherwise the body's own transform
    // does.
    const float y = hips ? hips->position().y : p->transform()->position().y;
    if (!(y < WorldFloorHeight)) return;
    // The damage is scaled from the larger of maximum and current health: with 100 and 40 it is
    // 100 * 10 + 1 = 1001. The added 1 keeps it above zero even when both are zero.
    p->OnHit(DamageType::Instant, nullptr, std::max(p->Health.Max, p->Health.Current) * 10.0f + 1.0f, p->transform()->position(),
             Vector3::up(), 0.0f);
}

// Builds the ragdoll from the body's template and hands it back switched off. Returns null without
// a body or template, so callers must check; the warning is given once at most, and only if
// logMissing is set.
GameObject* PlayerManager::MakeRagdoll(::Player* body, bool logMissing) {
    if (!body || !body->Ragdoll) {
        // The body still walks and falls; it only has nothing to lie down as.
        if (logMissing && !ragdollMissingLogged_) {
            ragdollMissingLogged_ = true;
            platform::Debug::LogWarning("The player body has no ragdoll template");
        }
        return nullptr;
    }
    GameObject* r = platform::Instantiate(body->Ragdoll.get());
    if (!r) return nullptr;
    r->SetActive(false);
    // Its first knock-down in play then finds the get-up bound.
    ::RagdollWakeUper::PrepareRagdoll(r, body->RagdollWakeUper.get());
    return r;
}

// Fills the current and default references from the player body found in the scene. It can run
// again through GetDefaultHelper, so the ragdoll is created only while PlayerRagdoll is empty.
void PlayerManager::SetDefualtPlayer() {
    ::Player* p = platform::FindObjectOfType<::Player>();
    if (!p) return;  // a scene without a player body (menus, tests) has nothing to hold
    Player = DefaulPlayer = p;
    AnimationController = DefaulAnimationController = p->GetComponent<Motor>();
    WeaponController = DefaultWeaponController = p->GetComponent<::WeaponController>();
    CurrentStuffHelper = DefaultStuffHelper = p->GetComponent<StuffHelper>();
    defaultPlayerInstance = currPlayerInstance = p->gameObject();
    if (!PlayerRagdoll) {
        PlayerRagdoll = defaultRagdollInstance = MakeRagdoll(p, true);
        DefaultRagdollStuffHelper = PlayerRagdoll ? PlayerRagdoll->GetComponent<StuffHelper>() : nullptr;
        if (DefaultRagdollStuffHelper && DefaultStuffHelper) DefaultRagdollStuffHelper->DefaultClotheses = DefaultStuffHelper->DefaultClotheses;
    }
    if (PlayerRagdoll) PlayerRagdoll->SetActive(false);
    defaultHelper = p->GetComponent<PlayerSetuperHelper>();
    // The helper is filled before its Initializer is read. The initializer on the body itself is
    // used only when there is no helper at all, not when the helper's Initializer is empty.
    if (defaultHelper) {
        defaultHelper->FillFromBody();
        if (defaultHelper->Initializer) defaultHelper->Initializer->Initialaize();
    } else if (auto* init = p->GetComponent<PlayerInitializer>()) {
        init->Initialaize();
    }
    // Remembered because ApplyCamera may overwrite ActivateModeOnStart during a swap; ResetPlayer
    // hands this mode back.
    if (CameraManager* cm = CameraManager::Instance()) defaulCameraMode = cm->ActivateModeOnStart;
}

PlayerSetuperHelper* PlayerManager::GetDefaultHelper() {
    if (!defaultHelper) SetDefualtPlayer();
    return defaultHelper.get();
}

// Picks the entity to aim at in order: the seated driver, the status on the current ragdoll, then
// the body. A missing driver or status falls through to the next choice; null means there is no
// player.
HitEntity* PlayerManager::PlayerAsTarget() {
    ::Player* p = Player.get();
    if (!p) return nullptr;
    // At the wheel, enemies aim at the seated driver entity: the body itself is switched off there.
    if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance(); pim && pim->inVehicle)
        if (DrivableVehicle* v = pim->LastDrivableVehicle.get())
            if (HitEntity* driver = v->CurrentDriver.get()) return driver;
    if (GameObject* r = p->CurrentRagdoll())
        if (auto* status = r->GetComponentInChildren<RagdollStatus>()) return status;
    return p;
}

bool PlayerManager::WeaponIsRecharging() const {
    // The cast gives null for a weapon that is not ranged, which therefore counts as not
    // recharging.
    auto* ranged = WeaponController ? dynamic_cast<RangedWeapon*>(WeaponController->CurrentWeapon()) : nullptr;
    return ranged && ranged->IsRecharging;
}

bool PlayerManager::IsGettingInOrOut() const { return AnimationController && AnimationController->isGetinOutState; }

bool PlayerManager::OnPlayerSignline(platform::Transform* target) {
    if (!Player || !platform::IsAlive(target)) return false;
    return !platform::Physics::Linecast(Player->transform()->position(), target->position(), PlayerSignlineMask);
}

// Casts between the shoot offsets of both entities instead of their origins. Only the first
// maxDistance of the line is tested: with a target 50 away and a limit of 20, an obstacle at 30
// goes unnoticed and the result is true. True therefore does not mean the target is in range.
bool PlayerManager::OnPlayerSignline(HitEntity* target, float maxDistance) {
    if (!Player || !platform::IsAlive(target)) return false;
    Vector3 from = Player->transform()->position() + Player->NPCShootVectorOffset();
    Vector3 to = target->transform()->position() + target->NPCShootVectorOffset();
    Vector3 line = to - from;
    float distance = line.magnitude();
    // Also keeps the division below from dividing by zero.
    if (distance <= 0.0f) return true;  // nothing can lie between
    return !platform::Physics::Raycast(from, line / distance, std::min(distance, maxDistance), PlayerSignlineMask);
}

namespace {

// A robot in its car form stands up at once before its body is swapped.
void BackToRobot(::Player* body) {
    auto* robot = body ? body->GetComponent<::Transformer>() : nullptr;
    if (robot && robot->currentForm == TransformerForm::Car) robot->ResetToRobotForm();
}

void Rebind(PlayerManager& pm, PlayerSetuperHelper* setup) {
    pm.Player = setup->PlayerScript;
    pm.WeaponController = setup->WeaponController;
    pm.AnimationController = setup->AnimationController;
}

// A given startMode wins. Without one, the mode is looked up by type only if the present start
// mode has a different type, and a failed lookup leaves the present one. The start mode and
// collision set are in place before ResetCameraMode runs.
void ApplyCamera(Modes::Type type, const std::string& collisionSet, CameraMode* startMode) {
    CameraManager* cm = CameraManager::Instance();
    if (!cm) return;
    if (startMode) {
        cm->ActivateModeOnStart = startMode;
    } else if (cm->ActivateModeOnStart && cm->ActivateModeOnStart->Type() != type) {
        if (CameraMode* m = cm->GetCameraModeByType(type)) cm->ActivateModeOnStart = m;
    }
    if (CameraCollision* c = CameraCollision::Instance()) c->SetCollisionConfig(collisionSet);
    cm->ResetCameraMode();
}

}  // namespace

void PlayerManager::SwitchPlayer(GameObject* playerTemplate) {
    ::Player* current = Player.get();
    if (!playerTemplate || !current) return;
    BackToRobot(current);
    if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance(); pim && pim->inVehicle)
        platform::Debug::LogWarning("Leaving a vehicle at once comes with vehicles; the body is swapped in place");
    current->ResetRagdoll();
    // Place and rotation are copied by value before the old body is destroyed or switched off.
    const Vector3 at = current->transform()->position();
    const platform::Quaternion rotation = current->transform()->rotation();
    // A swapped-in body is destroyed, but the default one is only switched off, since ResetPlayer
    // wakes that same object again.
    if (!IsOriginalPlayer()) {
        if (GameObject* old = currPlayerInstance.get()) platform::Object::Destroy(old);
    } else if (GameObject* def = defaultPlayerInstance.get()) {
        def->SetActive(false);
    }
    GameObject* body = platform::Instantiate(playerTemplate, at, rotation);
    currPlayerInstance = body;
    CurrentStuffHelper = body ? body->GetComponentInChildren<StuffHelper>() : nullptr;
    auto* setup = body ? body->GetComponent<PlayerSetuperHelper>() : nullptr;
    if (!setup) {
        platform::Debug::LogError("The player template " + playerTemplate->name() + " has no PlayerSetuperHelper");
        return;
    }
    // Has to come before Rebind, which copies the helper's references into the manager.
    setup->FillFromBody();
    Rebind(*this, setup);
    if (GameObject* oldRagdoll = PlayerRagdoll.get()) {
        if (oldRagdoll != defaultRagdollInstance.get()) platform::Object::Destroy(oldRagdoll);
        else oldRagdoll->SetActive(false);
    }
    // Player already points at the new body after Rebind, so the ragdoll comes from the new
    // template. PlayerRagdoll becomes empty, without a warning, if that body has none.
    PlayerRagdoll = MakeRagdoll(Player.get(), false);
    PlayerSetuper::SetUpManagers(setup, nullptr);
    PlayerSetuper::SetUpUI(setup, defaultHelper.get(), nullptr);
    if (setup->Initializer) setup->Initializer->Initialaize();
    ApplyCamera(setup->CameraModeType, setup->CollisionConfigName, nullptr);
}

// Brings the default body back where the current one stands. Does nothing when the default is
// already in use or was never recorded.
void PlayerManager::ResetPlayer() {
    if (IsOriginalPlayer() || !defaultPlayerInstance || !defaultHelper) return;
    ::Player* current = Player.get();
    GameObject* def = defaultPlayerInstance.get();
    if (current) {
        BackToRobot(current);
        current->ResetRagdoll();
        // Position and facing are taken over while the swapped-in body still exists, and before
        // the default one is switched on.
        def->transform()->set_position(current->transform()->position());
        def->transform()->set_forward(current->transform()->forward());
    }
    if (GameObject* old = currPlayerInstance.get()) platform::Object::Destroy(old);
    currPlayerInstance = def;
    def->SetActive(true);
    CurrentStuffHelper = DefaultStuffHelper;
    Rebind(*this, defaultHelper.get());
    // The comparison spares the default ragdoll, which is put back on the next line.
    if (GameObject* r = PlayerRagdoll.get(); r && r != defaultRagdollInstance.get()) platform::Object::Destroy(r);
    PlayerRagdoll = defaultRagdollInstance;
    if (PlayerRagdoll) PlayerRagdoll->SetActive(false);
    PlayerSetuper::SetUpManagers(defaultHelper.get(), nullptr);
    PlayerSetuper::SetUpUI(defaultHelper.get(), defaultHelper.get(), nullptr);
    if (defaultHelper->Initializer) defaultHelper->Initializer->Initialaize();
    // ThirdPerson matters only if no default camera mode was remembered; otherwise the remembered
    // mode is used directly.
    ApplyCamera(Modes::Type::ThirdPerson, "Default", defaulCameraMode.get());
}
