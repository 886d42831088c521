// The throw powers of the motor: the laser and flame beams held for a few seconds, and the thrown
// net, balloon and bubble with their cooldowns counted down once a second on their buttons.
#include <cmath>
#include <cstdio>

#include "frontend/UIGame.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "player/AnimationController.h"
#include "weapons/Projectile.h"
#include "weapons/TargetManager.h"

namespace Game::Character::CharacterController {

using platform::Quaternion;
using platform::Vector3;

namespace {
enum EffectIndex { Laser = 0, Flame = 1, Net = 2, Ballon = 3, Bubble = 4 };
}

std::string AnimationController::CooldownText(float seconds) {
    // Whole seconds, halves to even, as minutes and seconds without leading zeros.
    const long total = std::lround(std::nearbyint(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%ld", total / 60, total % 60);
    return buf;
}

bool AnimationController::PlayerShooting() const { return isPlayer && player && player->isShooting; }

bool AnimationController::ThrowBlocked() const {
    return hasWall || PlayerShooting() || RopeIsActive() || !AnimOnGround;
}

void AnimationController::SetCrosshairShown(bool shown) {
    TargetManager* aiming = TargetManager::Instance();
    if (aiming && aiming->CrosshairImage) aiming->CrosshairImage->set_enabled(shown);
}

void AnimationController::TurnToAim() {
    platform::Ray ray;
    if (!AimRay(ray)) return;
    Vector3 flat = ray.direction;
    flat.y = 0.0f;
    if (flat.sqrMagnitude() < 1e-10f) return;
    const Quaternion rot = Quaternion::LookRotation(flat.normalized());
    transform()->set_rotation(rot);
    if (rbody) rbody->set_rotation(rot);
}

void AnimationController::ThrowPowersInput() {
    OnLaserHandle();
    if (input.flame) FlameEffectThrow();
    if (isNetReady && input.webthrow) WebthrowEffectThrow();
    if (isBallonReady && input.ballonthrow) BallonthrowEffectThrow();
    if (isBubbleReady && input.bubblethrow) BubblethrowEffectThrow();
}

void AnimationController::OnLaserHandle() {
    // Firing a weapon puts out a running beam at once.
    if (particle && PlayerShooting()) {
        platform::Object::Destroy(particle.get());
        isLaser = false;
        isFlame = false;
    }
    if (input.laser) LaserEffectThrow();
}

void AnimationController::OnFlameHandle() {
    if (input.flame) FlameEffectThrow();
}
void AnimationController::OnWebthrowHandle() {
    if (isNetReady && input.webthrow) WebthrowEffectThrow();
}
void AnimationController::OnBallonthrowHandle() {
    if (isBallonReady && input.ballonthrow) BallonthrowEffectThrow();
}
void AnimationController::OnBubblethrowHandle() {
    if (isBubbleReady && input.bubblethrow) BubblethrowEffectThrow();
}

void AnimationController::StartBeam(int index, bool& running, platform::Ref<platform::GameObject>& beam, const char* endCall) {
    running = true;
    SetCrosshairShown(false);
    TurnToAim();
    const size_t i = static_cast<size_t>(index);
    platform::GameObject* effect = i < Effects.size() ? Effects[i].get() : nullptr;
    platform::Transform* at = i < SpawnPoints.size() ? SpawnPoints[i].get() : nullptr;
    platform::Transform* parent = i < Parents.size() ? Parents[i].get() : nullptr;
    if (effect) {
        const Vector3 pos = at ? at->position() : transform()->position();
        const Quaternion rot = at ? at->rotation() : transform()->rotation();
        platform::GameObject* made = platform::Instantiate(effect, pos, rot, parent);
        particle = made;
        beam = made;
        platform::Object::Destroy(made, BeamTime);
    }
    Invoke(endCall, BeamTime);
}

void AnimationController::LaserEffectThrow() {
    // The laser, unlike the flame, may start while a bubble is on its way.
    if (isLaser || isFlame || isWebthrow || isBallonthrow || ThrowBlocked()) return;
    StartBeam(Laser, isLaser, laserBeam, "LaserActiveFlase");
}

void AnimationController::FlameEffectThrow() {
    if (isLaser || isFlame || isWebthrow || isBallonthrow || isBubblethrow || ThrowBlocked()) return;
    StartBeam(Flame, isFlame, flameBeam, "FlameActiveFlase");
}

void AnimationController::StartThrow(bool& ready, float& cooldown, bool& running, const char* endCall) {
    if (isLaser || isFlame || isWebthrow || isBallonthrow || isBubblethrow || ThrowBlocked()) return;
    ready = false;
    cooldown = ThrowCooldown;
    running = true;
    SetCrosshairShown(false);
    TurnToAim();
    // One throw animation for all three; its event creates the object.
    if (MainAnimator) MainAnimator->SetTrigger(platform::Animator::StringToHash("IsWebThrow"));
    Invoke(endCall, ThrowTime);
}

void AnimationController::WebthrowEffectThrow() { StartThrow(isNetReady, netTime, isWebthrow, "WebThrowActiveFlase"); }
void AnimationController::BallonthrowEffectThrow() { StartThrow(isBallonReady, ballonTime, isBallonthrow, "BallonthrowActiveFlase"); }
void AnimationController::BubblethrowEffectThrow() { StartThrow(isBubbleReady, bubbleTime, isBubblethrow, "BubblethrowActiveFlase"); }

void AnimationController::EndBeam(bool& running, platform::Ref<platform::GameObject>& beam) {
    running = false;
    // A gun shot may have put the beam out early and a new one started since: the earlier end
    // call ends that one's power, so it takes its look too.
    if (beam) platform::Object::Destroy(beam.get());
    beam = nullptr;
    SetCrosshairShown(true);
}
void AnimationController::LaserActiveFlase() { EndBeam(isLaser, laserBeam); }
void AnimationController::FlameActiveFlase() { EndBeam(isFlame, flameBeam); }
void AnimationController::WebThrowActiveFlase() {
    isWebthrow = false;
    SetCrosshairShown(true);
}
void AnimationController::BallonthrowActiveFlase() {
    isBallonthrow = false;
    SetCrosshairShown(true);
}
void AnimationController::BubblethrowActiveFlase() {
    isBubblethrow = false;
    SetCrosshairShown(true);
}

void AnimationController::WebSpawn() {
    int index = -1;
    if (isWebthrow) index = Net;
    else if (isBallonthrow) index = Ballon;
    else if (isBubblethrow) index = Bubble;
    if (index >= 0) {
        const size_t i = static_cast<size_t>(index);
        platform::GameObject* effect = i < Effects.size() ? Effects[i].get() : nullptr;
        platform::Transform* at = i < SpawnPoints.size() ? SpawnPoints[i].get() : nullptr;
        if (effect) {
            const Vector3 pos = at ? at->position() : transform()->position();
            const Quaternion rot = cameraTransform ? cameraTransform->rotation() : transform()->rotation();
            particle = platform::Instantiate(effect, pos, rot);
            if (auto* guided = particle->GetComponent<PowerGuidedMove>()) guided->spawnPoint = at;
        }
    }
    hitColliders.clear();
    const Vector3 centre = overlapSpherePoint ? overlapSpherePoint->position() : transform()->position();
    for (platform::Collider* c : platform::Physics::OverlapSphere(centre, TargetSearchRadius, platform::Physics::DefaultRaycastLayers))
        hitColliders.emplace_back(c);
    // The throw homes in on the first body in reach.
    for (const auto& c : hitColliders) {
        if (!c || !c->CompareTag("Model")) continue;
        auto* guided = particle ? particle->GetComponent<PowerGuidedMove>() : nullptr;
        if (guided) guided->target = c->transform();
        break;
    }
}

void AnimationController::OnEnable() {
    platform::Debug::Log("AnimationController enabled");
    // Written in place: the motor is enabled at every get-up and vehicle exit.
    char line[96];
    std::snprintf(line, sizeof line, "sitPos (%.2f, %.2f, %.2f)", static_cast<double>(sitPos.x), static_cast<double>(sitPos.y),
                  static_cast<double>(sitPos.z));
    platform::Debug::Log(line);
    Invoke("Delay", 1.0f);
}

void AnimationController::OnDisable() {
    // Switched off (the hero in a seat) the motor spends no root motion, and the animator must not
    // either: each step it would put the kinematic body back where it stood, and he would be left
    // behind the vehicle that carries him.
    if (platform::Animator* a = MainAnimator.get()) a->applyRootMotion = false;
}

void AnimationController::Delay() {
    // One tick chain per motor: enabling the motor again must not add a second one, or the
    // cooldowns would run twice as fast.
    if (timerRoutine.running()) return;
    timerRoutine = StartRoutine(Timer());
}

void AnimationController::TickCooldown(float& cooldown, bool& ready, platform::Text* text) {
    platform::Transform* holder = text ? text->transform()->parent() : nullptr;
    auto* button = holder ? holder->gameObject()->GetComponent<platform::Button>() : nullptr;
    auto* animator = holder ? holder->gameObject()->GetComponent<platform::Animator>() : nullptr;
    if (cooldown <= 0.0f && !ready) {
        ready = true;
        if (text) {
            text->set_text("Ready");
            text->set_color(platform::Color(0.0f, 1.0f, 0.0f, 1.0f));
            if (button) button->set_interactable(true);
            if (animator) animator->set_enabled(true);
        }
    } else if (cooldown > 0.0f) {
        cooldown -= 1.0f;
        if (text) {
            text->set_text(CooldownText(cooldown));
            if (button) button->set_interactable(false);
            if (animator) animator->set_enabled(false);
            text->set_color(color);
        }
    }
}

platform::Routine AnimationController::Timer() {
    for (;;) {
        Game::UI::UIGame* screen = Game::UI::UIGame::Instance();
        TickCooldown(netTime, isNetReady, screen ? screen->netTimerText.get() : nullptr);
        TickCooldown(ballonTime, isBallonReady, screen ? screen->ballonTimerText.get() : nullptr);
        TickCooldown(bubbleTime, isBubbleReady, screen ? screen->bubbleTimerText.get() : nullptr);
        co_await platform::WaitForSeconds(1.0f);
    }
}

}  // namespace Game::Character::CharacterController
