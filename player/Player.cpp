/*
 * Runs the player's body step by step. FixedUpdate samples the input, lets stamina veto a sprint,
 * turns the stick or a walk to a vehicle into a move vector, settles attack and movement state,
 * and hands the result to the motor as one record. Two movement states exist side by side: a
 * lasting mode, walking or flying, and the momentary state that the camera set follows. Landings,
 * collisions and deaths come in as callbacks and can swap the body for a ragdoll, which Resurrect
 * undoes. Initialization has to come first, since until then FixedUpdate does only the base step.
 */
#include "player/Player.h"
#include "platform/nav/NavigationAgent.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "camera/CameraCollision.h"
#include "camera/CameraManager.h"
#include "camera/Controls.h"
#include "camera/EffectManager.h"
#include "camera/InputManager.h"
#include "economy/HelpfullAdsManager.h"
#include "foundation/GameManager.h"
#include "frontend/DangerIndicator.h"
#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "npc/RagdollStatus.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/CharacterStatDisplay.h"
#include "player/DontGoThroughThings.h"
#include "player/EntityManager.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "player/SurfaceSensor.h"
#include "weapons/AmmoManager.h"
#include "weapons/EnergyAmmoRangedWeapon.h"
#include "weapons/Explosion.h"
#include "vehicles/Transformer.h"
#include "weapons/RangedWeapon.h"
#include "weapons/TargetManager.h"
#include "weapons/WeaponController.h"

using Game::Character::Stats::StatsList;
using Game::GlobalComponent::HelpfulAds::HelpfullAdsManager;
using Game::GlobalComponent::HelpfulAds::HelpfullAdsType;
using platform::GameObject;
using platform::Time;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using CharacterMotor = Game::Character::CharacterController::AnimationController;

namespace {
// Too long for a string's own room: made with the program, not at every pass by a wall in flight.
const std::string kNearWallsSet = "SuperFlyNearWalls";
}  // namespace

// Shared by all players; -1 means not looked up yet. The first Start fills it, and until then
// OnCollisionEnter does not filter by this layer.
int Player::smallDynamicLayerNumber = -1;

// The leading `::` reaches the enum, because inside the class the plain name finds the member.
Player::Player() { Faction = ::Faction::Player; }

// Designer values and links are copied; the step's run-time state starts afresh.
Player::Player(const Player& o)
    : Human(o),
      DebugLog(o.DebugLog),
      stats(o.stats),
      StaminaAduioSource(o.StaminaAduioSource),
      WalkByDefault(o.WalkByDefault),
      collider(o.collider),
      rigidbody(o.rigidbody),
      CharacterSensor(o.CharacterSensor),
      agent(o.agent),
      BlockedLayerMask(o.BlockedLayerMask),
      StaminaPerSprint(o.StaminaPerSprint),
      StaminaPerFlySprint(o.StaminaPerFlySprint),
      StaminaPerSwim(o.StaminaPerSwim),
      StaminaPerJump(o.StaminaPerJump),
      StaminaRefillDelay(o.StaminaRefillDelay),
      UseSuperLandingExplosion(o.UseSuperLandingExplosion),
      LandingExplosionPrefab(o.LandingExplosionPrefab),
      LandingExplosionOffset(o.LandingExplosionOffset),
      TriggerSpeed(o.TriggerSpeed),
      TriggerSpeedMults(o.TriggerSpeedMults),
      ExplosionOffset(o.ExplosionOffset),
      FlySounds(o.FlySounds),
      dontGoThroughThings(o.dontGoThroughThings) {}

void Player::Start() {
    if (smallDynamicLayerNumber == -1) smallDynamicLayerNumber = platform::LayerNames::NameToLayer("SmallDynamic");
    playerInteractionsManager = PlayerInteractionsManager::Instance();
}

void Player::OnEnable() {
    Human::OnEnable();
    PlayerEnableEvent.Invoke();
    if (CharacterMotor* m = Motor()) m->SetCapsuleToVertical();
}

void Player::OnDisable() { PlayerDisableEvent.Invoke(); }

::WeaponController* Player::WeaponController() {
    // Found on first use and kept. A failed lookup is not remembered, so a controller added later
    // is still picked up by the next call.
    if (!weaponController_) weaponController_ = GetComponent<::WeaponController>();
    return weaponController_.get();
}

// Links that are already set are kept and only empty ones are looked up. A lookup can fail, so the
// rest of the class tests these links for null before using them.
void Player::Initialization(bool setUpHealth) {
    Human::Initialization(setUpHealth);
    initialized_ = true;
    stats.Init();
    UpdateStats(true);
    const float health = stats.GetPlayerStat(StatsList::Health);
    Health.Setup(health, health);
    Health.RegenPerSecond = stats.GetPlayerStat(StatsList::HealthRegeneration);
    EntityManager::Instance().RegisterPlayer(this);
    velocityFilter = InputFilter(10, 1.0f);
    if (!dontGoThroughThings) dontGoThroughThings = GetComponent<DontGoThroughThings>();
    if (!rigidbody) rigidbody = GetComponent<platform::Rigidbody>();
    if (!collider) collider = GetComponent<platform::Collider>();
    if (!CharacterSensor)
        for (Transform* c : transform()->children())
            if (c->gameObject()->name() == "CharacterSensor") CharacterSensor = c->gameObject();
    if (!agent) agent = GetComponent<platform::NavigationAgent>();
    // The agent is off in normal play; MoveToCarFunction switches it on for the walk to a vehicle.
    if (agent) agent->set_enabled(false);
    else platform::Debug::LogError("Can't find agent");
    if (CameraManager* cm = CameraManager::Instance())
        if (cm->ViewCamera) cam = cm->ViewCamera->transform();
    inputManager = InputManager::Instance();
    if (::WeaponController* wc = WeaponController()) wc->Hold();
    UpdateOnFallImpact();
    state = MoveState::Default;
    // The motor decides when a jump happens; through this binding each one it reports costs
    // StaminaPerJump.
    if (CharacterMotor* m = Motor()) m->JumpEvent.Add(platform::Delegate<void()>::Bind(this, &Player::ChangeStaminaForJump));
}

// Pushes the stat values out to health, defences, motor and weapons, so it has to run again after
// a stat changes. Without resetCurrent the current health stays while the maximum moves: 40 of 100
// becomes 40 of 120 when the stat rises to 120.
void Player::UpdateStats(bool resetCurrent) {
    const float health = stats.GetPlayerStat(StatsList::Health);
    Health.Setup(resetCurrent ? health : Health.Current, health);
    Health.RegenPerSecond = stats.GetPlayerStat(StatsList::HealthRegeneration);
    StaminaPerFlySprint = stats.GetPlayerStat(StatsList::SuperFlySprintStaminaCost);
    Defence.SetValue(DamageType::Bullet, stats.GetPlayerStat(StatsList::BulletsDefence));
    Defence.SetValue(DamageType::Energy, stats.GetPlayerStat(StatsList::EnergyDefence));
    Defence.SetValue(DamageType::Explosion, stats.GetPlayerStat(StatsList::ExplosionsDefence));
    stats.UpdateStats(resetCurrent);
    if (CharacterMotor* m = Motor()) m->UpdatePlayerStats();
    if (::WeaponController* wc = WeaponController()) wc->UpdatePlayerStats();
}

// Ends flight as the lasting mode only. `state` is left alone here and catches up in a later
// DecideMoveState.
void Player::ResetMoveState() {
    defMoveState = MoveState::Default;
    if (CharacterMotor* m = Motor()) m->ResetDrag();
}

// Height counts only in flight, so a body standing on something taller than MaxHigh is not
// reported.
bool Player::ToHighToFly() const {
    const CharacterMotor* m = animController.get();
    return IsFlying() && m && transform()->position().y > m->MaxHigh;
}

// Gives the camera's forward, mirrored to the body's front half when the camera looks backwards.
// With the body facing (0, 0, 1) and the camera (0.6, 0, -0.8), d is -0.8 and the result is (0.6,
// 0, 0.8), so the look point is never behind the back.
Vector3 Player::LookVector() const {
    const Vector3 forward = transform()->forward();
    if (!cam) return forward;
    const Vector3 c = cam->forward();
    const float d = Vector3::Dot(c, forward);
    return d >= 0.0f ? c : c - forward * (2.0f * d);
}

// A ragdoll carries a health of its own, so while one is out the change goes to both, each cut to
// its own maximum.
void Player::AddHealth(float amount) {
    Health.Change(amount);
    if (Health.Current > Health.Max) Health.Current = Health.Max;
    if (GameObject* r = currentRagdoll.get())
        if (auto* status = r->GetComponentInChildren<RagdollStatus>()) {
            status->Health.Change(amount);
            if (status->Health.Current > status->Health.Max) status->Health.Current = status->Health.Max;
        }
}

void Player::Swim() { IsSwiming = CheckSwiming(); }

// The body swims when it is deeper below the surface than the size of SwimOffset, whatever the
// sign of that offset. With an offset of -1.2 and the surface at 10, a body at 8.5 swims and one
// at 9 does not. A true answer has also run the base class's swim step, so this is not a mere
// query.
bool Player::CheckSwiming() {
    SurfaceSensor* s = surfaceSensor();
    if (defMoveState == MoveState::Fly || IsTransformer || !s) return false;
    if (s->CurrWaterSurfaceHeight() - transform()->position().y <= std::fabs(SwimOffset) || !IsInWater) return false;
    Human::Swim();
    return true;
}

// Water hurts a transformed body or one in a vehicle at once, but a swimmer only when the stamina
// has run out. Flight rules it out altogether.
bool Player::CheckDrowning() {
    SurfaceSensor* s = surfaceSensor();
    if (!s || !s->InWater() || defMoveState == MoveState::Fly) return false;
    const bool inVehicle = playerInteractionsManager && playerInteractionsManager->inVehicle;
    if (!(IsTransformer || inVehicle || (IsSwiming && stats.stamina.Current <= 0.0f))) return false;
    // The damage is a rate per second: a value of 10 takes 0.2 in a step of 0.02 s.
    OnHit(DamageType::Water, nullptr, DamagePerDrow * Time::deltaTime(), Vector3::zero(), Vector3::zero(), 0.0f);
    return true;
}

void Player::ChangeStaminaForJump() {
    // The amount is a signed change, not a new level. Restarting the delay below holds the refill
    // back for a full timeout after the jump.
    stats.stamina.SetAmount(-StaminaPerJump);
    StaminaRefillDelay = StaminaRefillDelayTimeout;
}

// May clear inputs.sprint and force the stick forward, so it has to run after the buttons are read
// and before the move vector and the state are worked out.
void Player::ProceedStamina() {
    const float dt = Time::deltaTime();
    const float cost = defMoveState == MoveState::Fly ? StaminaPerFlySprint : StaminaPerSprint;
    const CharacterMotor* m = animController.get();
    const float forward = m ? m->GetForwardAmount() : 0.0f;
    auto& stamina = stats.stamina;
    StaminaRefillDelay -= dt;
    // This sees the sprint button before the veto below, so holding it with too little stamina
    // also keeps the refill from starting.
    if (StaminaRefillDelay <= 0.0f && !inputs.sprint && !inputs.jump && forward < 0.5f && !IsSwiming) stamina.DoFixedUpdate();
    if (IsSwiming) stamina.SetAmount(-StaminaPerSwim * dt);
    // The cost per second doubles as the least stamina needed to sprint: with a cost of 10 the
    // sprint ends below 10, although a step of 0.02 s would take only 0.2.
    if (inputs.sprint && stamina.Current < cost) {
        inputs.sprint = false;
        if (stamina.StatDisplay) stamina.StatDisplay->OnChanged(cost);
    }
    // Only forward motion is charged; holding the button while the body has not begun to move
    // costs nothing yet.
    if (inputs.sprint && forward > 0.0f) {
        stamina.SetAmount(-cost * dt);
        StaminaRefillDelay = StaminaRefillDelayTimeout;
    }
    // Sprint alone drives the body forward, whatever the stick's forward value; its sideways part
    // stays.
    if (inputs.sprint) inputs.moveInput.y = 1.0f;
    // This asks again on each step for as long as the stamina does not cover one jump.
    if (stamina.Current < StaminaPerJump)
        if (HelpfullAdsManager* help = HelpfullAdsManager::Instance()) help->OfferAssistance(HelpfullAdsType::Stamina, nullptr);
    if (platform::AudioSource* breath = StaminaAduioSource.get()) {
        // With a maximum of 100 the breathing starts below 15 and stops once 15 is reached again.
        // The isPlaying tests keep the sound from being restarted at every step.
        if (stamina.Current < 0.15f * stamina.Max) {
            if (!breath->isPlaying()) breath->Play();
            if (auto* bar = dynamic_cast<Game::Character::Stats::StatBar*>(stamina.StatDisplay.get())) bar->Blink(bar->BarColor);
        } else if (breath->isPlaying()) {
            breath->Stop();
        }
    }
    // An energy gun's cartridge is the stamina: its count follows every change above.
    if (::WeaponController* wc = WeaponController())
        if (auto* energy = dynamic_cast<EnergyAmmoRangedWeapon*>(wc->CurrentWeapon())) wc->UpdateAmmoText(energy);
}

void Player::AddAmmoForCurrentWeapon() {
    ::WeaponController* wc = WeaponController();
    Weapon* w = wc ? wc->CurrentWeapon() : nullptr;
    // The ammo goes by the type of the weapon in hand; with empty hands nothing is added.
    if (AmmoManager* ammo = w ? AmmoManager::Instance() : nullptr) ammo->AddAmmo(w->AmmoType);
}

bool Player::CheckIsPlayerWeapon(const Weapon* weapon) {
    ::WeaponController* wc = WeaponController();
    // Without a weapon controller the answer is false even for a weapon whose owner is this
    // player.
    if (!wc || !weapon) return false;
    if (weapon->WeaponOwner() == this) return true;
    // A weapon with no owner set still counts when it sits in a slot or in the controller's own
    // list.
    for (const auto& slot : wc->WeaponSet.Slots)
        if (slot.WeaponInstance.get() == weapon) return true;
    for (const auto& w : wc->Weapons)
        if (w.get() == weapon) return true;
    return false;
}

void Player::ShowWeapon() {
    if (::WeaponController* wc = WeaponController()) wc->ShowWeapon();
}

void Player::BakeRootModelOnPose(platform::GameObject* pose) {
    if (!pose || !rootModel) return;
    CopyPose(pose->transform(), rootModel->transform());
}

void Player::Footsteps(float forwardAmount, float strafeAmount) {
    platform::AudioSource* src = audioSource.get();
    const float volume = Game::Managers::SoundManager::instance().GetSoundValue();
    // In flight one continuous sound takes the place of footsteps, and its pitch and volume are
    // set anew at each call.
    if (defMoveState == MoveState::Fly) {
        if (!src) return;
        if (!src->isPlaying()) {
            PlayerManager* pm = PlayerManager::Instance();
            // With a PlayerManager in the scene the clips come from its default player, not from
            // this body; this body's own list serves only when there is no manager.
            const Player* def = pm ? pm->DefaulPlayer.get() : this;
            if (def && !def->FlySounds.empty()) {
                const int i = platform::Random::Range(0, static_cast<int>(def->FlySounds.size()));
                src->set_clip(def->FlySounds[static_cast<size_t>(i)]);
                src->Play();
            }
            FlyingSound = true;
        }
        const CharacterMotor* m = animController.get();
        const float maxHigh = m ? m->MaxHigh : 100.0f;
        const float mAmount = std::max(std::fabs(forwardAmount), std::fabs(strafeAmount));
        // The height as a share of MaxHigh, with a zero maximum kept out of the division. At 50 of
        // 100 it is 0.5, so full input gives a pitch of 1 + 0.75 * 0.25 = 1.1875 and 1.25 times
        // the set volume.
        const float h = maxHigh > 0.0f ? 1.0f - (maxHigh - transform()->position().y) / maxHigh : 0.0f;
        src->set_pitch(mAmount + 0.75f * h * h);
        src->set_volume((mAmount + h * h) * volume);
        return;
    }
    // The first call after flight stops the sound and puts pitch and volume back, which would
    // otherwise stay on the source as the flight left them. The flag makes this happen once.
    if (FlyingSound && src) {
        src->Stop();
        src->set_pitch(1.0f);
        src->set_volume(volume);
        FlyingSound = false;
    }
    Human::Footsteps(forwardAmount, strafeAmount);
}

// Smooths the heading only: height is dropped and the length is always 1 or 0, so the speed of `v`
// is lost. A filtered value close to zero gives zero instead of being divided by its tiny length.
Vector3 Player::SmoothVelocityVector(const Vector3& v) {
    velocityFilter.AddSample(Vector2(v.x, v.z));
    const Vector3 r(velocityFilter.value.x, 0.0f, velocityFilter.value.y);
    return r.magnitude() < 0.00001f ? Vector3::zero() : r.normalized();
}

// Leaves the step's direction in `move`. On a walk to a vehicle the checks run in a fixed order:
// the timeout, the distance limit, stick input, a missing door, the reach of the door, and only
// then the steering. Most of the exits zero `move`, so that no old direction is left for the
// motor.
void Player::MoveToCarFunction(const Vector2& moveInput) {
    // Two steps in one frame read the same input: only a change turns the fade on or off.
    const float inputSqr = moveInput.sqrMagnitude();
    // After a release the squared input may run 1, 0.6, 0.2: each drop sets the flag, an equal
    // value leaves it as it is and a rise clears it.
    if (inputSqr < lastMoveInputSqr_) moveInputFading_ = true;
    else if (inputSqr > lastMoveInputSqr_) moveInputFading_ = false;
    lastMoveInputSqr_ = inputSqr;
    if (!MoveToCar) {
        Vector3 forward = cam ? cam->forward() : transform()->forward();
        // On the ground the camera's tilt must not shorten the step or point it into the floor, so
        // forward is flattened and brought back to length 1. In flight the tilt stays, so looking
        // up while pressing forward climbs.
        if (defMoveState != MoveState::Fly) {
            forward.y = 0.0f;
            forward = forward.magnitude() > 1e-5f ? forward.normalized() : Vector3::zero();
        }
        camForward = forward;
        const Vector3 right = cam ? cam->right() : transform()->right();
        move = camForward * moveInput.y + right * moveInput.x;
        MoveToCarTimer = 0.0f;
        // This also catches a walk that was called off elsewhere, as in Resurrect, which clears
        // MoveToCar but leaves the agent alone.
        if (platform::NavigationAgent* a = agent.get(); a && a->enabled()) a->set_enabled(false);
        return;
    }
    MoveToCarTimer += Time::deltaTime();
    auto stopAgent = [this] {
        if (platform::NavigationAgent* a = agent.get()) a->set_enabled(false);
    };
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    Game::Vehicle::DrivableVehicle* vehicle = pim ? pim->LastDrivableVehicle.get() : nullptr;
    // A vehicle that drives off keeps resetting the timer; reversing never counts.
    if (vehicle && vehicle->Speed() > BlocketMoveToCarSpeed) {
        MoveToCarTimer = 0.0f;
    } else if (MoveToCarTimer >= MoveToCarTimeout && pim && pim->IsAbleToInteractWithVehicle()) {
        // Time is up, so the body enters from where it stands. A walk that never reaches the door
        // still ends this way once interaction is allowed.
        stopAgent();
        MoveToCar = false;
        move = Vector3::zero();
        pim->InteractionWithVehicle();
        return;
    }
    Transform* target = CarToMove.get();
    // Calls the walk off without returning, so the rest of this step still runs with MoveToCar
    // already false; the next step takes the free movement branch above.
    if (vehicle && Vector3::Distance(transform()->position(), vehicle->transform()->position()) > RangeToStop) {
        MoveToCar = false;
        stopAgent();
    }
    // Stick input cancels the walk; a released key's fade is not input (F pressed just after
    // letting go of W walks the hero to the door).
    if (inputSqr > 0.01f && !moveInputFading_) {
        // The threshold applies to the squared length, so a stick deflection of up to 0.1 does not
        // cancel the walk.
        MoveToCar = false;
        stopAgent();
        move = Vector3::zero();
        if (pim) pim->RemoveObstacles();
        return;
    }
    // Asked to walk with no door chosen yet: the body waits where it stands.
    if (!target) {
        move = Vector3::zero();
        return;
    }
    Vector3 offset;
    // MoveToCar is tested again because the distance check above may have cleared it.
    // DistanceForDoor is compared with a squared distance: a value of 4 means 2 units.
    if (MoveToCar && vehicle && (target->position() - transform()->position()).sqrMagnitude() <= DistanceForDoor &&
        pim->IsAbleToInteractWithVehicle() && !vehicle->IsDoorBlockedOffset(BlockedLayerMask, transform(), offset, true)) {
        stopAgent();
        MoveToCar = false;
        move = Vector3::zero();
        pim->InteractionWithVehicle();
        return;
    }
    // The agent finds the way round the vehicle (its obstacle) and the city; it answers the next
    // point to head for while the motor moves the body. Off the mesh, or with no agent, straight at the door.
    Vector3 aim = target->position();
    if (platform::NavigationAgent* a = agent.get()) {
        if (!a->enabled()) a->set_enabled(true);
        a->SetDestination(target->position());
        if (a->hasPath()) aim = a->steeringTarget();
    }
    Vector3 to = aim - transform()->position();
    // The door or the next path point may lie higher or lower than the body, and only the level
    // heading is wanted.
    to.y = 0.0f;
    to = to.magnitude() > 1e-5f ? to.normalized() : Vector3::zero();
    move = SmoothVelocityVector(to);
}

void Player::StopSprintShake() {
    if (CameraEffect* e = sprintShake_.get()) e->Stop();
}

// `defMoveState` is the mode the body falls back to, `state` what it does in this step. The
// branches are a priority list: sprint, aim, crouch, the flight toggle, then the fallback. Sprint
// steps aside for the fly key, so flight can be toggled out of a sprint; aiming and crouching do
// not.
void Player::DecideMoveState(bool aimRequest) {
    CharacterMotor* m = Motor();
    const MoveState prev = state;
    const bool flyHeld = inputs.fly;
    if (inputs.sprint && !flyHeld && !needToSwitchDefMoveState) {
        if (defMoveState == MoveState::Fly) state = MoveState::FlySprint;
        else if (m && m->AnimOnGround) state = MoveState::Sprint;
        else state = MoveState::Default;
    } else if ((attackState.Aim || aimRequest) && !needToSwitchDefMoveState) {
        state = defMoveState == MoveState::Fly ? MoveState::FlyAim : MoveState::Aim;
    } else if (inputs.crouch && !needToSwitchDefMoveState) {
        state = MoveState::Crouch;
    } else if (m && m->UseSuperFly && flyHeld && m->CanStartSuperFly()) {
        // The interval keeps a held key from toggling at every step; held for longer than that, it
        // toggles again.
        if (Time::time() - moveStateSwitchTime > FlyToggleInterval) {
            if (defMoveState == MoveState::Fly) {
                ResetMoveState();
                // While this flag is set, the sprint, aim and crouch branches stand aside. It is
                // cleared in the last branch, normally once the key is released, and there `state`
                // takes over the new mode.
                needToSwitchDefMoveState = true;
            } else if (defMoveState == MoveState::Default) {
                defMoveState = MoveState::Fly;
                needToSwitchDefMoveState = true;
            }
            moveStateSwitchTime = Time::time();
        }
    } else {
        needToSwitchDefMoveState = false;
        state = defMoveState;
    }

    // The panel changes only on entering Fly or Default. Sprinting, crouching or aiming in between
    // keeps the one shown last.
    if (prev != MoveState::Fly && state == MoveState::Fly) Controls::SetControlsSubPanel(ControlsType::Character, 1);
    else if (prev != MoveState::Default && state == MoveState::Default) Controls::SetControlsSubPanel(ControlsType::Character, 0);
    if (m && mode) {
        // `nearWalls` remembers what the camera was last told, so the set is changed when a wall
        // comes near or falls away and not at every step.
        if (m->flyNearWalls && !nearWalls) {
            mode->SetCameraConfigMode(kNearWallsSet);
            nearWalls = true;
        } else if (!m->flyNearWalls && nearWalls) {
            mode->SetCameraConfigMode(state == MoveState::FlySprint ? "SuperFlySprint" : "SuperFly");
            nearWalls = false;
        }
    }
    // This comes after the wall switch, so when both happen in one step the new state has the last
    // word on the camera set.
    if (state != prev) ApplyCameraSet(prev);
}

void Player::ApplyCameraSet(MoveState previous) {
    CameraMode* m = mode.get();
    switch (state) {
        case MoveState::Default:
            if (m) m->SetCameraConfigMode("Default");
            break;
        case MoveState::Crouch:
            if (m) m->SetCameraConfigMode("Crouch");
            break;
        case MoveState::Sprint:
            if (m) m->SetCameraConfigMode("Sprint");
            if (EffectManager* effects = EffectManager::instance.get()) {
                if (CameraEffect* e = effects->Create(CameraEffects::Type::SprintShake)) {
                    // The shake loops, so it would outlast the sprint if the handle were not kept
                    // for StopSprintShake.
                    e->Loop = true;
                    e->Play();
                    sprintShake_ = e;
                }
            }
            break;
        case MoveState::Fly:
            if (m) m->SetCameraConfigMode("SuperFly");
            break;
        case MoveState::FlySprint:
            if (m) m->SetCameraConfigMode("SuperFlySprint");
            break;
        case MoveState::Aim:
        case MoveState::FlyAim:
            // The attack state of the moment chooses the view, not the weapon in hand. It is read
            // only when `state` changes, so a later change of attack kind keeps the set.
            if (m) m->SetCameraConfigMode(attackState.RangedAttackState != RangedAttackState::None ? "Aim" : "MeleeAim");
            break;
    }
    // This method is called only on a change of state, so a previous Sprint means that the sprint
    // has just ended.
    if (previous == MoveState::Sprint) StopSprintShake();
}

// The order is a chain: stamina edits the inputs, MoveToCarFunction turns them into `move`, the
// attack update comes before DecideMoveState, and the motor gets the results last. A part moved
// ahead of its source would work with the values of the step before.
void Player::FixedUpdate() {
    if (!initialized_) {
        Human::FixedUpdate();
        return;
    }
    const float dt = Time::deltaTime();
    if (Health.Current < MinPlayerHealthToHealthPack)
        if (HelpfullAdsManager* help = HelpfullAdsManager::Instance()) help->OfferAssistance(HelpfullAdsType::Heal, nullptr);
    Human::FixedUpdate();
    CharacterMotor* motor = Motor();
    if (ToHighToFly() && motor) {
        // Despite its name the value acts as damage per second: 50 takes 1 in a step of 0.02 s.
        OnHit(DamageType::Instant, nullptr, motor->OverHighDamagePerTic * dt, Vector3::zero(), Vector3::zero(), 0.0f);
        if (DangerIndicator* danger = DangerIndicator::Instance()) danger->Activate("You are too hight. Сome down!");
    } else if (DangerIndicator* danger = DangerIndicator::Instance()) {
        danger->Deactivate();
    }
    // The drowning check reads IsSwiming, so the swim check has to come first.
    IsSwiming = CheckSwiming();
    IsDrowning = CheckDrowning();
    // A remote body gets the checks above, but no input, stamina, attack or motor call from here.
    if (Remote) return;
    CameraManager* cameraManager = CameraManager::Instance();
    mode = cameraManager ? cameraManager->GetCurrentCameraMode() : nullptr;
    if (!inputManager) inputManager = InputManager::Instance();
    InputManager* in = inputManager.get();
    // With no input manager the buttons read as released and the stick as centred, so the step
    // still runs to its end.
    auto button = [in](InputType t) { return in ? in->GetInput<bool>(t, false) : false; };
    inputs.crouch = button(InputType::Crouch);
    inputs.moveInput = in ? in->GetInput<Vector2>(InputType::Move, Vector2()) : Vector2();
    inputs.sprint = button(InputType::Sprint);
    inputs.reset = button(InputType::Reset);
    inputs.jump = button(InputType::Jump);
    inputs.shootRope = button(InputType::ShootRope);
    inputs.fly = button(InputType::Fly);
    inputs.laser = button(InputType::Laser);
    inputs.flame = button(InputType::Flame);
    inputs.webthrow = button(InputType::Webthrow);
    inputs.ballonthrow = button(InputType::Ballonthrow);
    inputs.bubblethrow = button(InputType::Bubblethrow);
    ProceedStamina();
    Health.DoFixedUpdate();
    MoveToCarFunction(inputs.moveInput);
    Human::Footsteps();
    // This only shortens: a diagonal of (1, 1) comes down from 1.41 to 1, while a half-pressed
    // stick keeps its slower pace.
    if (move.magnitude() > 1.0f) move = move.normalized();
    const bool walk = button(InputType::Walk);
    // The walk button reverses WalkByDefault, so the pace is halved when exactly one of the two is
    // set.
    if (WalkByDefault ? !walk : walk) move = move * 0.5f;
    if (Dead && cameraManager) cameraManager->SetMode(Modes::Type::Dead, false);
    // The reset button goes through the whole resurrection, for a living body too.
    if (inputs.reset) {
        if (cameraManager) cameraManager->ResetCameraMode();
        Resurrect();
    }
    // The jab and cross keys swing the melee weapon in hand with the arms or the feet; with a gun
    // in hand they do nothing.
    ::WeaponController* inHand = WeaponController();
    const bool meleeInHand = inHand && dynamic_cast<MeleeWeapon*>(inHand->CurrentWeapon());
    // With a gun in hand this can stay true for a while after the button is released; see
    // HeldByClick.
    const bool fire = HeldByClick(button(InputType::Fire), inHand ? inHand->CurrentWeapon() : nullptr);
    const bool jab = meleeInHand && button(InputType::MeleeArm), cross = meleeInHand && button(InputType::MeleeFoot);
    // Fire wins over the arm and the arm over the foot when several are held. With none of them
    // pressed the limb goes back to Any.
    meleeLimb = fire ? MeleeLimb::Any : jab ? MeleeLimb::Arm : cross ? MeleeLimb::Foot : MeleeLimb::Any;
    const bool attack = (fire || jab || cross) && !Dead && motor && motor->CanShootInCurrentState();
    isShooting = attack;
    ::WeaponController* weapons = WeaponController();
    const bool aimRequest = button(InputType::Aim) && !Dead && !inputs.shootRope && motor &&
                            (motor->AnimOnGround || defMoveState == MoveState::Fly) && weapons &&
                            dynamic_cast<RangedWeapon*>(weapons->CurrentWeapon());
    if (TargetManager* aiming = TargetManager::Instance(); aiming && aiming->UseAutoAim) {
        aiming->MoveCrosshair = !attack && aiming->AutoAimTarget;
        aiming->ColorCrosshair = aiming->MoveCrosshair;
    }
    // UpdateAttackState stands first so that it runs at every step; with the two tests swapped, a
    // missing weapon controller would skip it.
    if (UpdateAttackState(attack).CanAttack && weapons) weapons->Attack();
    // The skeleton's root stays aligned with the body: the animation turns only the bones below it.
    if (Transform* rig = GetMetarig()) rig->set_localRotation(platform::Quaternion::identity());
    DecideMoveState(aimRequest);
    // Aiming follows the state that was decided, not the button, so a sprint suppresses it even
    // while the button is held.
    attackState.Aim = state == MoveState::Aim || state == MoveState::FlyAim;
    Aim(attackState.Aim);
    lookPos = transform()->position() + LookVector() * 100.0f;
    const bool inVehicle = playerInteractionsManager && playerInteractionsManager->inVehicle;
    // On the way to a vehicle, inside one or in the water the motor must see no attack, whatever
    // was worked out above.
    if (MoveToCar || inVehicle || IsSwiming) {
        // Cleared as a fresh attack state: with no gun type the arms carry none into the seat.
        attackState.Aim = false;
        attackState.CanAttack = false;
        attackState.MeleeAttackState = MeleeAttackState::None;
        attackState.RangedAttackState = RangedAttackState::None;
        attackState.RangedWeaponType = RangedWeaponType::None;
    }
    if (!motor) return;
    CharacterMotor::Input mi;
    // camMove is a direction in world space, while inputMove is the raw stick with forward in y,
    // which a sprint has already forced to 1.
    mi.camMove = move;
    mi.inputMove = Vector3(inputs.moveInput.x, inputs.moveInput.y, 0.0f);
    mi.lookPos = lookPos;
    mi.crouch = state == MoveState::Crouch;
    // On the walk to a vehicle `move` is steered to the door and not by the stick, so jump and
    // sprint are withheld until it ends.
    mi.jump = inputs.jump && !MoveToCar;
    mi.die = Dead;
    mi.reset = inputs.reset;
    mi.smoothAimRotation = false;
    mi.aimTurn = false;
    mi.sprint = inputs.sprint && !MoveToCar;
    mi.shootRope = inputs.shootRope;
    // Taken from the lasting mode, so sprinting or aiming in the air does not end the flight.
    mi.fly = defMoveState == MoveState::Fly;
    mi.laser = inputs.laser;
    mi.flame = inputs.flame;
    mi.webthrow = inputs.webthrow;
    mi.ballonthrow = inputs.ballonthrow;
    mi.bubblethrow = inputs.bubblethrow;
    mi.AttackState = attackState;
    motor->Move(mi);
}

// ---- Falls, contacts, death and resurrection ----

void Player::UpdateOnFallImpact() {
    CharacterMotor* m = Motor();
    if (!m) return;
    if (m->useSuperheroLandings) m->OnFallImpactCallback = [this](const Vector3& v) { OnFallImpactSuperhero(v); };
    else m->OnFallImpactCallback = [this](const Vector3& v) { OnFallImpact(v); };
}

namespace {
void PlayFallEffect(float impactVelocity) {
    EffectManager* effects = EffectManager::instance.get();
    if (!effects) return;
    Fall* fall = effects->Create<Fall>();
    if (!fall) return;
    fall->ImpactVelocity = impactVelocity;
    // A fade longer than the effect is cut to its length: 0.8 on a length of 0.5 becomes 0.5. The
    // length must not be negative, as std::clamp needs its bounds in order.
    fall->FadeIn = std::clamp(fall->FadeIn, 0.0f, fall->Length);
    fall->FadeOut = std::clamp(fall->FadeOut, 0.0f, fall->Length);
    fall->Play();
}
}  // namespace

void Player::OnFallImpact(const Vector3& velocity) {
    const float v = std::fabs(velocity.y);
    if (v > FallVelocityTreshhold && !IsInWater) {
        platform::Rigidbody* rb = rigidbody ? rigidbody.get() : GetComponent<platform::Rigidbody>();
        const float mass = rb ? rb->mass() : 75.0f;
        const float over = v - FallVelocityTreshhold;
        // The damage grows with the square of the speed above the threshold, scaled by mass
        // against 75. Landing 4 too fast costs 16 at mass 75 and 32 at mass 150.
        OnHit(DamageType::Collision, nullptr, over * over * mass / 75.0f, transform()->position(), transform()->up(), 0.0f);
        // A killing landing has laid the body down for good already; a wake-up on it would stand
        // the dead up.
        if (!Dead && !RDCollInvul()) ReplaceOnRagdoll(true, false);
    }
    // The effect has a condition of its own: it also plays for soft landings and in water, but not
    // in the first moments after the level has loaded.
    if (Time::timeSinceLevelLoad() > FallEffectGrace) PlayFallEffect(v);
}

void Player::OnFallImpactSuperhero(const Vector3& velocity) {
    if (Time::timeSinceLevelLoad() <= SuperheroLandingGrace) return;
    // Each axis is weighted before the length is taken: with multipliers of (0, 1, 0) only the
    // vertical speed counts. This handler deals no fall damage itself and lays no ragdoll.
    const float s = Vector3::Scale(velocity, TriggerSpeedMults).magnitude();
    if (s < TriggerSpeed || IsInWater) return;
    PlayFallEffect(s);
    LandingExplosion();
}

void Player::LandingExplosion() {
    if (!LandingExplosionPrefab || !UseSuperLandingExplosion) return;
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    const Vector3 p = transform()->position();
    SurfaceSensor* s = surfaceSensor();
    // The blast is placed from the ground surface, not from the body's own height, which serves
    // only when there is no sensor.
    const float ground = s ? s->CurrGroundSurfaceHeight() : p.y;
    const Vector3 at(p.x + LandingExplosionOffset.x, ground + LandingExplosionOffset.y, p.z + LandingExplosionOffset.z);
    GameObject* blast = pool->GetFromPool(LandingExplosionPrefab.get(), at, transform()->rotation());
    if (!blast) return;
    if (auto* explosion = blast->GetComponent<Game::Weapons::Explosion>()) {
        GameObject* self[] = {gameObject()};
        // The span looks into a local array that ends with this block, so the callee must copy
        // whatever it wants to keep.
        explosion->Init(this, std::span<GameObject* const>(self));
    }
}

void Player::OnCollisionEnter(const platform::Collision& collision) {
    platform::Collider* other = collision.collider();
    const int layer = other ? other->gameObject()->layer() : -1;
    // The test for 0 or more keeps an unresolved layer of -1 from matching the -1 that stands for
    // a contact without a collider.
    if (smallDynamicLayerNumber >= 0 && layer == smallDynamicLayerNumber) return;
    if (IsSwiming) return;
    const CharacterMotor* m = animController.get();
    // With superhero landings only the big dynamic layer gets through to the base handler; while
    // that layer is unresolved, nothing does.
    if (m && m->useSuperheroLandings && (bigDynamicLayerNumber < 0 || layer != bigDynamicLayerNumber)) return;
    // Climbing, the motor itself drives the body into the wall at 12.5 m/s; touching the wall again or
    // the roof's edge at that speed is the climb, not a blow, and must neither hurt nor knock down.
    if (m && (m->IsWallClimbing() || m->tweening) && other && !other->attachedRigidbody()) return;
    Human::OnCollisionEnter(collision);
}

void Player::OnCollisionSpecific(const platform::Collision&) {
    const CharacterMotor* m = animController.get();
    if (IsTransformer || (m && !m->NeedCollisionCheckInCurrentState())) return;
    if (!Dead && !RDCollInvul()) ReplaceOnRagdoll(true, false);
    // A dead body skips the replacement above but still gets here, so the camera also turns to a
    // ragdoll that is already lying there.
    if (!RDCollInvul())
        if (Transform* hipsOfRagdoll = GetRagdollHips())
            if (CameraManager* cm = CameraManager::Instance()) cm->SetCameraTarget(hipsOfRagdoll);
}

void Player::VelocityCheck() {
    const CharacterMotor* m = animController.get();
    if (!m || m->NeedSpeedCheckInCurrentState()) {
        Human::VelocityCheck();
        return;
    }
    // Skipped checks still move the reference point, so the next check measures only its own second.
    lastPosition = transform()->position();
}

void Player::ReplaceOnRagdoll(bool canWakeUp, GameObject*& initRagdoll, bool isDrowning) {
    // The looping shake otherwise ends on a change of state, and a knock-down does not bring one
    // by itself.
    StopSprintShake();
    const CharacterMotor* m = animController.get();
    // Flight ends with the knock-down unless the motor asks to keep it; without a motor it ends as
    // well.
    if (!m || !m->KeepFlyingAfterRagdoll) ResetMoveState();
    Human::ReplaceOnRagdoll(canWakeUp, initRagdoll, isDrowning);
}

void Player::ResetRagdoll() {
    GameObject* r = currentRagdoll.get();
    if (!r) return;
    if (auto* wake = r->GetComponentInChildren<::RagdollWakeUper>(true)) wake->DeInitRagdoll(Dead, false, true);
}

void Player::LostCurrentWeapon() {
    if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Need implement this function in weapon controlle");
}

void Player::OnDie(DamageType damageType) {
    // Death runs once: further killing blows on a dead body do nothing here. The kind passed in is
    // not used, as OnDieAction hands on LastDamageType.
    if (!Dead) OnDieAction(false);
}

void Player::OnDieAction(bool notDie) {
    if (notDie) return;
    // Set first, so the shared death below adds no kill record, death notice or kill event.
    Dead = true;
    if (IsTransformer)
        if (auto* robot = GetComponent<::Transformer>()) robot->DeInit();
    // A death at the wheel is the vehicle manager's: it starts the death screen and takes the body out.
    if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance(); pim && pim->inVehicle) {
        pim->DieInCar();
        return;
    }
    Human::OnDie(LastDamageType);
    if (PlayerDieManager* screen = PlayerDieManager::Instance()) screen->OnPlayerDie();
    else platform::Debug::LogError("The player died with no death screen in the scene");
}

// A body still on its feet is swapped for a ragdoll that cannot wake, with the swim flag going in
// as the drowning one. A body already knocked down keeps its ragdoll, whose waker is told of the
// death, so no second one appears.
void Player::OnDieSpecific() {
    GameObject* r = currentRagdoll.get();
    if (!r) {
        ReplaceOnRagdoll(false, IsSwiming);
        return;
    }
    if (auto* wake = r->GetComponentInChildren<::RagdollWakeUper>(true)) wake->DeInitRagdoll(true, false, false);
}

// Brings the body back in order: the old ragdoll, routines and delayed calls go first, so that
// nothing left from the death acts on the new life. Then come the object and its physics, health
// and stamina, the animator, the motor, and last the camera and controls.
void Player::Resurrect() {
    HitEntity::Resurrect();
    ClearCurrentRagdoll();
    StopAllRoutines();
    CancelInvoke();
    MoveToCar = false;
    gameObject()->SetActive(true);
    // A body that died attached to something must not go on moving with it.
    transform()->SetParent(nullptr, true);
    if (!collider) collider = GetComponent<platform::Collider>();
    if (!rigidbody) rigidbody = GetComponent<platform::Rigidbody>();
    if (collider) collider->set_enabled(true);
    if (rigidbody) {
        rigidbody->set_isKinematic(false);
        // The old speed is wiped, or the new life would start with the motion of the last fall.
        rigidbody->set_velocity(Vector3::zero());
    }
    if (CharacterSensor) CharacterSensor->SetActive(true);
    set_enabled(true);
    Dead = false;
    Health.Setup();
    stats.stamina.Setup();
    CheckReloadOnWakeUp();
    CharacterMotor* m = Motor();
    if (m && m->MainAnimator) {
        m->MainAnimator->set_enabled(true);
        m->MainAnimator->Rebind();
        // A rebind keeps the parameters: the "Die" set by the last step of the dying body would
        // take the new life straight into the death state.
        m->MainAnimator->ResetTrigger("Die");
    }
    if (m) {
        m->set_enabled(true);
        // A death at the wheel cuts the get-out short: its delayed end is dropped when the body is
        // laid down, the jump-out routine is stopped above, and while it holds the motor moves no body.
        m->ExitAnimEnd();
        // Reset also ends any rope action and hides the line.
        m->Reset();
        m->ClimbEnd();
    }
    if (CameraManager* cm = CameraManager::Instance()) {
        cm->SetCameraTarget(transform());
        cm->ResetCameraMode();
        if (cm->ActivateModeOnStart) cm->ActivateModeOnStart->SetCameraConfigMode("Default");
        if (CameraMode* current = cm->GetCurrentCameraMode()) current->Reset();
    }
    if (Game::Traffic::TrafficManager* traffic = Game::Traffic::TrafficManager::InstanceOrNull()) traffic->ResetTransformersSpawnTime();
    ResetMoveState();
    // DecideMoveState switches the panel only when `state` changes, and it may already be Default,
    // so the panel is set directly.
    Controls::SetControlsSubPanel(ControlsType::Character, 0);
    if (SurfaceSensor* s = surfaceSensor()) s->Reset();
    if (m) m->ResetCollisionNormal();
    if (IsTransformer)
        if (auto* robot = GetComponent<::Transformer>()) {
            // Pairs with the DeInit in OnDieAction: a transformer comes back in the robot form,
            // whatever form it died in.
            robot->Init(TransformerForm::Robot);
            if (m) m->ExitAnimEnd();
        }
}

// Stretches a short click on a gun, so that a press released before the shot could leave is not
// lost. `clickPressedAt_` is the time of the press still waiting for its shot, or -1 for none. A
// press is recognised by comparing with the previous call, so this has to be called once in each
// step, also while the button is up.
bool Player::HeldByClick(bool fireDown, Weapon* weapon) {
    const float now = platform::Time::time();
    auto* gun = dynamic_cast<RangedWeapon*>(weapon);
    // Only the change from up to down stamps the time. A click made without a gun stores -1, so
    // drawing a gun afterwards does not fire on it.
    if (fireDown && !fireWasDown_) clickPressedAt_ = gun ? now : -1.0f;
    fireWasDown_ = fireDown;
    if (fireDown || !gun || clickPressedAt_ < 0.0f) return fireDown;
    // Released: the press goes on until its shot has left or the hold has run out.
    if (gun->lastAttackTime >= clickPressedAt_ || now - clickPressedAt_ > kClickHold) {
        // Cleared so that one click is stretched only once. With a press at 10.0, a release at
        // 10.05 and a hold of 0.3, this is reached when a shot is stamped 10.0 or later, or else
        // when the time passes 10.3.
        clickPressedAt_ = -1.0f;
        return false;
    }
    return true;
}
