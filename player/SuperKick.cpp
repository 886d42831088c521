/*
 * Runs a kick from button press to impact. Trigger callbacks pick one target, FixedUpdate keeps
 * its range, the grounding and the cool-down current, and Update turns these into the prompt's
 * visibility and the right to start. A press only pays the stamina, starts the animation and
 * schedules Kick, which looks at the target again when it fires and picks a reaction by the
 * components it finds. Most reactions end in Push. The static isInKickState goes up at the press,
 * and each way out of Kick has to bring it down, either through Push or directly.
 */
#include "player/SuperKick.h"

#include "npc/HumanoidStatusNPC.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "camera/Controls.h"
#include "economy/WeaponNameList.h"
#include "frontend/HudLayout.h"
#include "foundation/PointSoundManager.h"
#include "foundation/PseudoDynamicObject.h"
#include "npc/RagdollDamageReciever.h"
#include "npc/RagdollStatus.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/Human.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/Transformer.h"

using Game::GlobalComponent::TypeOfSound;
using platform::GameObject;
using platform::Rigidbody;
using platform::Time;
using platform::Vector3;

bool SuperKick::isInKickState = false;

namespace {
// The hips bone, whatever prefix the rig gives its bones ("hips", "mixamorig:Hips").
bool HipsName(const std::string& name) {
    // Without this guard size() - 4 would wrap round for a shorter name and substr would throw.
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The character before the tail must be the prefix's colon: "mixamorig:Hips" has it at index 9
    // and passes, while "LeftHips" has a 't' there and fails.
    return tail == "hips" && (name.size() == 4 || name[name.size() - 5] == ':');
}
}  // namespace

void SuperKick::Start() {
    // The HUD's prompt when the body names no button.
    if (!SuperKickButton)
        if (GameObject* hud = GameObject::Find(std::string("UI/Canvas/") + HudLayout::RootName + "/HudPanel"))
            if (platform::Transform* t = hud->transform()->Find(HudLayout::SuperKickName)) SuperKickButton = t->gameObject();
    animationController = GetComponentInParent<Game::Character::CharacterController::AnimationController>();
    ::Player* p = PlayerInteractionsManager::Player();
    player = p ? p : GetComponentInParent<::Player>();
}

// Falls back to this object's own transform, so distances, sounds and pushes still have an origin
// when no player was found.
platform::Transform* SuperKick::Kicker() const { return player ? player->transform() : transform(); }

bool SuperKick::KickConditions() const {
    if (!isAbleToKick || !isGrounded || !isEnoughStamina || !isEnoughClose) return false;
    if (!player || player->MoveToCar || !player->isActiveAndEnabled()) return false;
    if (const auto* robot = player->GetComponent<::Transformer>(); robot && robot->transformating) return false;
    // Strictly below zero: the timer starts at 0, so the first kick also waits for a FixedUpdate
    // to take it under.
    return kickTimer < 0.0f;
}

void SuperKick::CheckStamina() { isEnoughStamina = player && player->stats.stamina.Current >= static_cast<float>(staminaForKick); }

void SuperKick::Update() {
    CheckStamina();
    // Taken once per frame, so the prompt and the press below act on the same answer. It also
    // guarantees a non-null player for the stamina charge.
    const bool can = KickConditions();
    if (SuperKickButton && SuperKickButton->activeSelf() != can) SuperKickButton->SetActive(can);
    if (!Controls::GetButtonDown(SuperKickAxisName) || !can) return;
    // The cool-down runs from the press, not from the hit: with the default offset of 0.5 s, about
    // 2.5 s are left when Kick fires.
    kickTimer = 3.0f;
    isInKickState = true;
    if (animationController && animationController->MainAnimator) animationController->MainAnimator->SetTrigger("DoAbility");
    // OnDisable looks for the pending call under this same string, so the two must change
    // together.
    Invoke("Kick", TimeOffsetForAnimation);
    player->stats.stamina.SetAmount(-static_cast<float>(staminaForKick));
    CheckStamina();
}

void SuperKick::FixedUpdate() {
    isGrounded = animationController && animationController->AnimOnGround && !animationController->IsSwimming;
    // Measured to the target's origin, not to its collider's surface, so a large body counts as
    // farther away than it looks.
    if (lastTarget) {
        distance = Vector3::Distance(lastTarget->transform()->position(), Kicker()->position());
        isEnoughClose = distance <= MaxKickDistance;
        if (!isEnoughClose) {
            lastTarget = nullptr;
            // Lowering the flag lets OnTriggerStay choose again; while it is up, other colliders
            // are ignored.
            isAbleToKick = false;
        }
    }
    kickTimer -= Time::fixedDeltaTime();
}

void SuperKick::OnTriggerStay(platform::Collider* other) {
    // The first collider seen holds the place until it leaves or gets out of range, so the target
    // does not flip between overlapping bodies.
    if (isAbleToKick || !other) return;
    lastTarget = other->gameObject();
    hitPosition = lastTarget->transform()->position();
    isAbleToKick = true;
}

void SuperKick::OnTriggerExit(platform::Collider* other) {
    if (!other || other->gameObject() != lastTarget.get()) return;
    // lastTarget stays set, so a Kick already scheduled can still land on it unless FixedUpdate
    // drops it for distance first.
    isAbleToKick = false;
    isInKickState = false;
}

void SuperKick::OnDisable() {
    // A kick that stops (its item removed, or its body put away in a tank's or a mech's seat) stops
    // showing its button too: nothing would take it down again.
    if (SuperKickButton) SuperKickButton->SetActive(false);
    // A kick cut short (item removed, body swapped or gone) must not leave the shared flag on,
    // or vehicle entry would stay refused.
    if (IsInvoking("Kick")) {
        CancelInvoke("Kick");
        isInKickState = false;
    }
}

void SuperKick::Reset() {
    isAbleToKick = false;
    isInKickState = false;
    if (SuperKickButton) SuperKickButton->SetActive(false);
}

// The sound type travels as an int because the header does not name TypeOfSound; pass only values
// cast from that enum.
void SuperKick::PlayAtKicker(int type) const {
    if (PointSoundManager* sounds = PointSoundManager::Instance())
        sounds->PlaySoundAtPoint(Kicker()->position(), static_cast<TypeOfSound>(type));
}

// The order of the checks matters: people come before plain bodies, so that a person is turned
// into a ragdoll and not just shoved, and a prop comes last, when no Rigidbody was found on the
// target or above it.
void SuperKick::Kick() {
    // The target may have been dropped or destroyed during the delay, so it is read afresh here.
    GameObject* target = lastTarget.get();
    if (!target) {
        isInKickState = false;
        return;
    }
    const Vector3 direction = Kicker()->forward();
    hitPosition = target->transform()->position();
    bool killed = false;
    // The lethal test and the mark come before OnHit, so the mark is already in place when the
    // damage is dealt.
    if (auto* entity = target->GetComponent<HitEntity>(); entity && entity->DeadByDamage(kickDamage)) {
        entity->KilledByAbillity = Game::Shop::WeaponNameList::SuperKick;
        killed = true;
    }
    if (auto* human = target->GetComponent<Human>()) {
        currentMultipler = multipliers.human;
        GameObject* ragdoll = nullptr;
        human->ReplaceOnRagdoll(!killed, ragdoll, false);
        human->OnHit(DamageType::MeleeHit, player.get(), kickDamage, hitPosition, direction, 0.0f);
        // ragdoll is filled in by the call above and may stay null. Push normally lowers the
        // shared flag, so when there is no body to push the else branch must do it.
        Rigidbody* first = ragdoll ? ragdoll->GetComponentInChildren<Rigidbody>() : nullptr;
        if (first) Push(first, currentMultipler);
        else isInKickState = false;
        PlayAtKicker(static_cast<int>(TypeOfSound::KickHumen));
        return;
    }
    if (auto* npc = target->GetComponentInParent<HumanoidStatusNPC>(); npc && npc->Ragdollable) {
        // A person of the city (its body or a sensor of it) falls with the health the kick leaves,
        // then takes the blow.
        currentMultipler = multipliers.human;
        GameObject* ragdoll = nullptr;
        // The remainder is passed unclamped: with the default damage of 100, a health of 150 gives
        // 50 and a health of 80 gives -20.
        npc->ReplaceOnRagdoll(npc->Health.Current - kickDamage, ragdoll);
        npc->OnHit(DamageType::MeleeHit, player.get(), kickDamage, hitPosition, direction, 0.0f);
        Rigidbody* first = ragdoll ? ragdoll->GetComponentInChildren<Rigidbody>() : nullptr;
        if (first) Push(first, currentMultipler);
        else isInKickState = false;
        PlayAtKicker(static_cast<int>(TypeOfSound::KickHumen));
        return;
    }
    if (auto* own = target->GetComponent<Rigidbody>()) {
        if (auto* bone = target->GetComponent<RagdollDamageReciever>()) {
            // A lying ragdoll is kept down and takes a killing blow; it is not pushed.
            RagdollWakeUper* wakeUp = bone->RdStatus ? bone->RdStatus->wakeUper.get() : nullptr;
            if (wakeUp && wakeUp->CurrentState != RagdollState::Ragdolled) wakeUp->SetRagdollWakeUpStatus(false);
            bone->OnHit(DamageType::MeleeHit, player.get(), 1000.0f, hitPosition, direction, 0.0f);
            PlayAtKicker(static_cast<int>(TypeOfSound::KickHumen));
            isInKickState = false;
            return;
        }
        Rigidbody* pushed = own;
        currentMultipler = multipliers.ragdoll;
        // A bone of a ragdoll: the hips carry the whole body.
        for (platform::Transform* t = own->transform(); t; t = t->parent()) {
            auto* body = t->GetComponent<Rigidbody>();
            if (!body || !HipsName(body->gameObject()->name())) continue;
            if (auto* wakeUp = body->GetComponentInParent<RagdollWakeUper>()) wakeUp->DeInitRagdoll(true, true, false);
            PlayAtKicker(static_cast<int>(TypeOfSound::KickHumen));
            pushed = body;
            break;
        }
        Push(pushed, currentMultipler);
        return;
    }
    // A target with its own Rigidbody has already returned above, so the search begins at the
    // parent.
    platform::Transform* parent = target->transform()->parent();
    if (Rigidbody* above = parent ? parent->GetComponentInParent<Rigidbody>() : nullptr) {
        if (above->GetComponent<DrivableVehicle>()) {
            PlayAtKicker(static_cast<int>(TypeOfSound::KickCar));
            currentMultipler = multipliers.car;
        } else {
            // A part of some other body: the table's general entry.
            currentMultipler = multipliers.none;
        }
        PlayAtKicker(static_cast<int>(TypeOfSound::KickCar));
        Push(above, currentMultipler);
        return;
    }
    if (auto* prop = target->GetComponent<PseudoDynamicObject>()) {
        prop->ReplaceOnDynamic(Vector3::zero(), Vector3::zero());
        PlayAtKicker(static_cast<int>(TypeOfSound::KickObj));
        currentMultipler = multipliers.PDO;
        // The target had no Rigidbody at the earlier check, so the body is asked for only after
        // ReplaceOnDynamic.
        if (Rigidbody* body = prop->OwnRigidbody()) Push(body, currentMultipler);
        else isInKickState = false;
        return;
    }
    // Nothing here can react: the kick ends without sound or push, with its stamina and cool-down
    // already spent.
    isInKickState = false;
}

void SuperKick::Push(Rigidbody* body, float multiplier) {
    platform::Transform* k = Kicker();
    const float mass = IgnoreMass ? body->mass() : 1.0f;
    // Multiplying by mass cancels the division by mass in the physics step. With the default
    // forces and a multiplier of 1, a mass of 2 gets 1400 forward and 500 up, a mass of 80 gets
    // 56000 and 20000, and both accelerate alike.
    const Vector3 force = (k->forward() * HorizontalPushForce + k->up() * VerticalPushForce) * mass * multiplier;
    // The force acts one unit above the kicker's origin, not at the body's centre, so it can also
    // make the body spin.
    body->AddForceAtPosition(force, k->position() + Vector3::up());
    body->AddTorque(-k->up());
    isInKickState = false;
}
