#pragma once
// Poses the rider's arms, spine and chest from the motorcycle's handlebar angle: between three
// recorded poses (turned left, middle, turned right). Runs after the animation so it has the last word.
#include "platform/core/TypeInfo.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class MotorcicleHandsPositionController : public platform::GameBehaviour {
public:
    struct BoneState {
        platform::Vector3 rotation;  // local Euler angles, degrees
        platform::Quaternion _QRotation;
        bool rotInit = false;
        // The rotation of `rotation`, built once.
        const platform::Quaternion& QRotation();
        // Stores new angles; the cached rotation follows them.
        void Store(const platform::Vector3& euler);
        friend platform::TypeInfo& DescribeType(platform::TypeTag<BoneState>);
    };
    struct BoneHandler {
        BoneState curState;
        platform::Ref<platform::Transform> bone;
        BoneState TurnLeftState, MiddleState, TurnRightState;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<BoneHandler>);
    };
    struct Arm {
        BoneHandler Upperarm, Forearm;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<Arm>);
    };
    struct Spine {
        platform::Ref<platform::Transform> spineTransform;
        platform::Vector3 maxSpinePosition, zeroSpinePosition;
        platform::Ref<platform::Transform> chestTransform;
        platform::Vector3 maxChestPosition, zeroChestPosition;
        friend platform::TypeInfo& DescribeType(platform::TypeTag<Spine>);
    };

    Spine spine;
    Arm LeftArm, RightArm;
    platform::Ref<platform::Transform> SteeringWheel;
    float MaxSteeringAngle = 0.0f;   // degrees of full lock
    float ZeroSteeringAngle = 0.0f;  // degrees at the centre
    platform::Ref<platform::Transform> leftIkPoint, rightIkPoint;

    // The handlebar's position in [-1, 1]: -1 full lock left, 1 full lock right.
    float SteeringAmount() const;

    void SetArms(platform::Transform* leftUpper, platform::Transform* leftFore, platform::Transform* rightUpper,
                 platform::Transform* rightFore);
    // Authoring: record the bones' current pose as the middle, right or left pose.
    void SetMiddlePosition();
    void SetRightPosition();
    void SetLeftPosition();
    // Authoring: put the bones and the handlebar in the recorded middle, right or left pose.
    void SetCharacterMiddlePosition();
    void SetCharacterRightPosition();
    void SetCharacterLeftPosition();

    void LateUpdate() override;

private:
    enum class Side { Left, Middle, Right };
    void Record(Side side);
    void Pose(Side side);
};
