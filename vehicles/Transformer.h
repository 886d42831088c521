#pragma once
// A robot that turns into a car and back: the player's robot character or a robot NPC. Each change
// first checks for room, then plays the transformation on a model of its own for a fixed time; the
// car form is a pooled car with the robot parented inside it, sharing the robot's health record.
#include "npc/BaseNPC.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "player/AnimationController.h"
#include "player/DontGoThroughThings.h"
#include "player/HitEntity.h"

enum class TransformerForm { Robot = 0, Car = 1 };
platform::TypeInfo& DescribeType(platform::TypeTag<TransformerForm>);

class Transformer : public platform::GameBehaviour {
public:
    // Collision sound thresholds, m/s.
    static constexpr float relativeSpeedForHitSmallDynamic = 7.0f;
    static constexpr float relativeSpeedForStrongHit = 30.0f;
    static constexpr float relativeSpeedForHitBigDynamic = 2.0f;
    // How far above the robot's standing point a ceiling blocks the robot form, metres.
    static constexpr float RobotHeadRoom = 4.0f;

    // Designer-set.
    bool DebugLog = false;
    TransformerForm currentForm = TransformerForm::Robot;
    // The walking model; without one, the body's skin (the first skinned renderer below it).
    platform::Ref<platform::GameObject> robotModel;
    // A template here is copied under the character when it is set up.
    platform::Ref<platform::GameObject> transformationModel;
    float timeToTPose = 0.3f;
    float timeToTransformation = 3.54f;
    platform::Ref<platform::GameObject> carPrefab;
    // The car's place relative to the character, in the character's right, up and forward axes.
    platform::Vector3 carOffset;
    // Grows to the car's box while the robot turns into the car.
    platform::Ref<platform::BoxCollider> transformationCollider;
    bool isPlayer = false;
    // The sign of the animation speed: robot-to-car plays at minus it, car-to-robot at plus it.
    float animationDirection = 1.0f;
    platform::LayerMask SpaceCheckMask;
    float transformationTryCD = 1.0f;

    // Run-time.
    bool transformating = false;
    platform::Ref<platform::Animator> mainAnimator;
    platform::Ref<platform::Animator> transformAnimator;
    platform::Ref<Game::Character::CharacterController::AnimationController> mainController;
    platform::Ref<::BaseNPC> baseNpc;
    platform::Vector3 trColSize;
    platform::Vector3 trColCenter;
    platform::Ref<HitEntity> owner;
    platform::Ref<::DontGoThroughThings> dontGoThroughThings;
    // The car while in car form.
    platform::Ref<platform::GameObject> car;
    float transformationStartTime = 0.0f;
    platform::Ref<platform::Rigidbody> rb;
    bool inited = false;
    float hitTimer = 1.0f;
    int bigDynamicLayer = 0;
    float transformationTryTime = -1000.0f;

    Transformer() = default;
    Transformer(const Transformer& o);

    // Once per life: shows the robot, hides the transformation model and the collider.
    void Init(TransformerForm form);
    // Ends the life: stops any transformation.
    void DeInit();
    void Transform() { Transform(nullptr, nullptr); }
    // One attempt: `existingCar` is a car to take over (a traffic car), `target` whom a robot NPC
    // attacks once it stands.
    void Transform(platform::GameObject* existingCar, HitEntity* target);
    // Robot form at once, without the animation (the player's body is being switched or reset).
    void ResetToRobotForm();
    // Car form at once in `existingCar`, without the animation: a parked robot car the player takes.
    void SeatInCar(platform::GameObject* existingCar);
    bool EnoughSpaceForCar();
    bool EnoughSpaceForRobot();

    static void Describe();

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

private:
    platform::Routine RobotToCar();
    platform::Routine CarToRobot(platform::Ref<platform::GameObject> existingCar, platform::Ref<HitEntity> target);
    platform::Vector3 OffsetInOwnAxes() const;
    // Takes the character out of the car and stands it where the car's offset says, upright along
    // the car's heading; the car gets a health record of its own and goes back to its pool.
    void LeaveCar(bool playerTransformerExit);
    void SetNpcControllerEnabled(bool on);
    void ShowRobot(bool on);
    void ShowTransformationModel(bool on);
    void SetTransformationAnimation(float speed, bool on);
};

// On a traffic car that is a robot in disguise: names the robot that takes its place.
class CarTransformer : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> NPCRobotPrefab;

    static void Describe();

protected:
    void Start() override;
};
