/*
 * Turns the driver's controls into a walking mech. Each physics step reads the stick and buttons
 * and hands them to Step, which stores them in `inputs`, runs the footstep sounds and then drives
 * the animation controller; no force or position is set here. `inputs` is the shared state,
 * because Footsteps, which the big-foot overrides, takes no arguments and reads it. The spider
 * adds a second stage: FixedUpdate works out a ground-aligned target rotation and Update eases the
 * body towards it. Init has to come first, as the per-frame methods return until IsInitialized is
 * set.
 */
#include "vehicles/MechController.h"

#include <algorithm>
#include <cmath>

#include "camera/InputManager.h"
#include "camera/VehicleControlPanels.h"
#include "foundation/PointSoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableMech.h"
#include "vehicles/VehicleInput.h"

using platform::Quaternion;
using platform::Time;
using platform::Vector2;
using platform::Vector3;

namespace VerdanGames::Mech {

namespace {

// The mech's buttons: the on-screen ones plus their desktop keys (the README lists them).
bool MechButton(std::string_view name, platform::KeyCode key) {
    return platform::VirtualInput::GetButton(name) || platform::Input::GetKey(key);
}

}  // namespace

void MechController::Init(Game::Vehicle::DrivableVehicle* body) {
    VehicleController::Init(body);
    drivableMech = dynamic_cast<Game::Vehicle::DrivableMech*>(body);
    animationController = GetComponentInParent<Game::Mech::MechAnimationController>();
    // StandUp also switches the animator back on, which Down leaves disabled 2.8 seconds after a
    // sit-down.
    if (Game::Mech::MechAnimationController* a = animationController.get()) {
        a->set_enabled(true);
        a->StandUp();
    }
    timerForSpecialSound = 0.0f;
    inputs = Game::Mech::MechInputs{};
    if (StadUp)
        if (PointSoundManager* sounds = PointSoundManager::Instance()) sounds->PlayCustomClipAtPoint(transform()->position(), StadUp);
}

void MechController::FixedUpdate() {
    if (!IsInitialized) return;
    Game::Vehicle::DrivableVehicle* body = DrivableVehicle.get();
    if (body && body->DeepInWater)
        if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) pim->GetOutFromVehicle(false);
    // Getting out may end the ride inside the call above, so the flag is tested again before the
    // controls are read.
    if (!IsInitialized) return;
    // The input manager's move stick carries the desktop's W A S D too; without one, the axes.
    Vector2 move(Game::Vehicle::DrivingAxis(SteerAxeName), Game::Vehicle::DrivingAxis(ThrottleAxeName));
    if (InputManager* in = InputManager::Instance()) move = in->GetInput<Vector2>(InputType::Move, move);
    Step(move, MechButton("Fire", platform::KeyCode::Mouse0), MechButton("TurnRight", platform::KeyCode::E), MechButton("TurnLeft", platform::KeyCode::Q));
}

// The fields are filled first because both Footsteps and Move read them. The turn round has no
// argument of its own: it is derived from a stick pulled far enough back.
void MechController::Step(const Vector2& move, bool fire, bool right90, bool left90) {
    inputs.move = move;
    inputs.fire = fire;
    inputs.right90 = right90;
    inputs.left90 = left90;
    motorInput = move.y;
    steerInput = move.x;
    Footsteps();
    if (Game::Mech::MechAnimationController* a = animationController.get()) a->Move(inputs);
}

// The turn-on-the-spot test comes first: a stick of (0.9, 0.2) gives 1.2. A full diagonal (1, 1)
// has a length of 1.41 and gives 0.7, which offsets the extra length; straight ahead gives 1.
float MechController::PitchFactor(const Vector2& move) {
    if (std::fabs(move.y) <= 0.45f && std::fabs(move.x) >= 0.75f) return 1.2f;
    if (move.magnitude() >= 1.25f) return 0.7f;
    return 1.0f;
}

void MechController::Footsteps() {
    // A special sound owns the engine source until its time has run out; changing clip or pitch
    // here would cut into it.
    if (timerForSpecialSound > 0.0f) {
        timerForSpecialSound -= Time::deltaTime();
        return;
    }
    platform::AudioSource* source = EngineAudioSource.get();
    if (!source) return;
    const Vector2& move = inputs.move;
    if (std::fabs(move.y) > 0.2f || std::fabs(move.x) > 0.2f) {
        if (source->clip() != FootStepsClip) source->set_clip(FootStepsClip);
        // Dividing by 1.2 makes a full turn on the spot land on maxMovePitch: with 0.4 and 1.2 it
        // is 0.4 + 1 * 1.2 * 0.8 / 1.2 = 1.2, while full forward gives about 1.07.
        const float p = minMovePitch + move.magnitude() * PitchFactor(move) * (maxMovePitch - minMovePitch) / 1.2f;
        source->set_pitch(p);
        // The pitch doubles as the delay in seconds before the clip starts.
        if (!source->isPlaying()) source->PlayScheduled(platform::AudioSettings::dspTime() + p);
    } else if (animationController && animationController->isActiveAndEnabled()) {
        if (source->clip() != IdleClip) source->set_clip(IdleClip);
        source->set_pitch(IdlePitch);
        if (!source->isPlaying()) source->PlayScheduled(platform::AudioSettings::dspTime() + IdlePitch);
    }
}

// Pitch 1 makes the clip last exactly its length, which is what the timer counts. A missing clip
// leaves the timer alone, so the normal footsteps carry on.
void MechController::PlaySpecial(const std::shared_ptr<platform::AudioClip>& clip) {
    platform::AudioSource* source = EngineAudioSource.get();
    if (!source || !clip) return;
    source->set_clip(clip);
    source->set_pitch(1.0f);
    source->Play();
    timerForSpecialSound = clip->length();
}

void MechController::DeInit(Callback callback) {
    if (platform::Rigidbody* rb = MainRigidbody.get()) rb->ResetInertiaTensor();
    inputs.move = Vector2();
    if (Game::Mech::MechAnimationController* a = animationController.get()) {
        // A zero stick goes to the animator before the sit-down, otherwise it would keep the last
        // walking values.
        a->Move(inputs);
        a->Down();
    }
    if (SitDown)
        if (PointSoundManager* sounds = PointSoundManager::Instance()) sounds->PlayCustomClipAtPoint(transform()->position(), SitDown);
    VehicleController::DeInit(std::move(callback));
}

// ---- Big-foot ----

void MechBigfootController::Init(Game::Vehicle::DrivableVehicle* body) {
    MechController::Init(body);
    try {
        MechControlPanel::Instance()->EnableToSideRotationButtons();
    } catch (const std::exception&) {
        // No on-screen mech panel in this scene: the desktop keys still turn it.
    }
}

// The turn sounds are tried before the base method, whose timer check then keeps the footsteps off
// them. The side turn has priority: once its clip has set the timer, the second test fails in the
// same step.
void MechBigfootController::Footsteps() {
    if ((inputs.right90 || inputs.left90) && timerForSpecialSound <= 0.0f) PlaySpecial(toSideRotation);
    if (inputs.move.y <= turnBackInputValue && timerForSpecialSound <= 0.0f) PlaySpecial(toBackRotation);
    MechController::Footsteps();
}

// ---- Spider ----

void MechSpiderController::Init(Game::Vehicle::DrivableVehicle* body) {
    MechController::Init(body);
    if (platform::Camera* cam = platform::Camera::main()) cameraTransform = cam->transform();
    targetRotation = body ? body->transform()->rotation() : Quaternion::identity();
}

void MechSpiderController::FixedUpdate() {
    MechController::FixedUpdate();
    // The base step may have ended the ride, so both are checked again.
    if (!IsInitialized || !DrivableVehicle) return;
    platform::Transform* t = DrivableVehicle->transform();
    platform::RaycastHit hit;
    // The ray follows the body's own down, so it still finds the surface when the spider is
    // tilted. Multiplying the up-to-normal turn on the left tilts the body in world space and
    // keeps its heading; with no ground in reach the target is the present rotation and the body
    // holds still.
    if (platform::Physics::Raycast(t->position(), -t->up(), hit, RayDistance, GroundMask, platform::QueryTriggerInteraction::Ignore))
        targetRotation = Quaternion::FromToRotation(t->up(), hit.normal()) * t->rotation();
    else
        targetRotation = t->rotation();
}

void MechSpiderController::Update() {
    if (!IsInitialized || !DrivableVehicle) return;
    platform::Transform* t = DrivableVehicle->transform();
    // At a frame time of 0.02 s this covers a tenth of the remaining angle, so a 20 degree tilt
    // closes by 2 degrees in that frame.
    t->set_rotation(Quaternion::Slerp(t->rotation(), targetRotation, 5.0f * Time::deltaTime()));
    // CameraOffset is negative, so subtracting it gives a point 100 units in front of the camera,
    // not behind it.
    platform::Transform* cam = cameraTransform.get();
    if (drivableMech && drivableMech->rotatedPart && cam)
        drivableMech->rotatedPart->LookAt(cam->position() - cam->forward() * CameraOffset);
}

}  // namespace VerdanGames::Mech
