#pragma once
// The pooled per-model attachment of a vehicle: rider skeletons, seat data, dimensions, whether the
// model has a radio. The controller takes one while the player drives; the player's interaction and
// the AI drivers read the template.
#include <memory>
#include <vector>

#include "foundation/PoolManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/math/Vector3.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "vehicles/VehicleList.h"

namespace Game::Vehicle {

class VehicleSpecific : public platform::GameBehaviour {
public:
    VehicleList Name = VehicleList::None;
    platform::Ref<platform::Transform> Skeleton;
    platform::Ref<platform::Transform> SkeletonDead;
    platform::Vector3 DriverStatusPosition;
    platform::Vector3 DriverStatusRotation;
    platform::Ref<platform::Transform> PlayerOnlySkeleton;
    platform::Ref<platform::Transform> PlayerOnlyDeadSkeleton;
    platform::Vector3 PlayerDriverStatusPosition;
    platform::Vector3 PlayerDriverStatusRotation;
    bool ShowDriverStatusesPoint = false;
    platform::Ref<platform::Transform> playerSkeletonInHierarchy;
    platform::Ref<platform::Transform> skeletonInHierarchy;
    bool skeletonsFound = false;
    float MaxLength = 3.0f;
    float MaxHeight = 2.0f;
    float MaxWidth = 2.5f;
    // The radio plays while the player sits inside.
    bool HasRadio = true;
    float forceGetOutAnimationLength = 3.0f;
    int PullForce = 300000;
    int EngineTorque = 10000;
    int RotateForce = 10000;
    float BrakeTorque = 50.0f;
    int SteerMaxAngle = 60;
    platform::Vector3 ArrowPosOffset;

    platform::Transform* PlayerSkeleton() const { return PlayerOnlySkeleton ? PlayerOnlySkeleton.get() : Skeleton.get(); }
    platform::Transform* PlayerDeadSkeleton() const {
        return PlayerOnlyDeadSkeleton ? PlayerOnlyDeadSkeleton.get() : SkeletonDead.get();
    }
};

// A car's attachment: the door animator, the exit time, the engine's clips and the brake lights.
class CarSpecific : public VehicleSpecific, public IInitable {
public:
    static constexpr const char* LeftDoorOpenTrigger = "LeftOpen";
    static constexpr const char* RightDoorOpenTrigger = "RightOpen";
    static constexpr const char* EnterInCarAnimatorBool = "EnterInCar";

    platform::Ref<platform::Animator> CarAnimator;
    float GetOutAnimationTime = 3.0f;
    float PitchOffset = 0.0f;
    std::vector<platform::Ref<platform::GameObject>> Taillights;
    std::shared_ptr<platform::AudioClip> GearShiftSound;
    std::vector<std::shared_ptr<platform::AudioClip>> EngineSounds;
    std::shared_ptr<platform::AudioClip> BrakeSound;
    std::vector<platform::Ref<platform::Renderer>> BodyRenderers;

    void Init() override {}
    // A door left open by an animation is closed again: the template's door tree is copied back.
    void DeInit() override;
};

class MotorcycleSpecific : public CarSpecific {
public:
    static constexpr float IKDriverUpdateTime = 3.0f;
    platform::Ref<platform::GameObject> DriverModel;
    platform::Ref<platform::GameObject> Helm;
    float HelmAngle = 40.0f;
    platform::Ref<platform::GameObject> FrontWheelPoint;
    platform::Ref<platform::Component> HandsController;
    float MaxLeanAngle = 35.0f;
};

// The helicopter's cabin: its door animator and how long getting out takes.
class HelicopterSpecific : public VehicleSpecific {
public:
    static constexpr const char* OpenCabineTrigger = "Open";
    static constexpr const char* EnterAnimatorBool = "EnterIn";
    platform::Ref<platform::Animator> CabinAnimator;
    float GetOutAnimationTime = 0.0f;
};

}  // namespace Game::Vehicle
