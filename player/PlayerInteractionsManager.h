#pragma once
// The holder of the player's vehicle state and the gateway to the player on foot or at the wheel: it
// notices the vehicles around the player, offers the nearest, drives the get-in and get-out prompts
// (the "Action" button, F on a desktop, presses whichever is shown), walks the player to the door,
// seats him, takes him out again (stepping out, jumping out, thrown out, dying at the wheel), swaps
// him in and out at once for the transformer and body swaps, and teleports him.
#include <memory>
#include <vector>

#include "foundation/SlowUpdateProc.h"
#include "missions/PickUp.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/ui/Sprite.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleType.h"

class Player;
namespace Game::Character::CharacterController {
class AnimationController;
}

// The get-in button's picture per vehicle kind.
struct SpritesForGetInButton {
    std::shared_ptr<platform::Sprite> Car, Motorbike, Bicycle, Tank, Copter, Mech, Boat;
    friend platform::TypeInfo& DescribeType(platform::TypeTag<SpritesForGetInButton>);
};

class PlayerInteractionsManager : public platform::GameBehaviour {
public:
    static constexpr float DropFromSpeedCar = 15.0f;
    static constexpr float DropFromSpeedMoto = 7.0f;
    static constexpr float DropFromSpeedFastMoto = 20.0f;
    static constexpr float waitingTimeForVehicleButtons = 5.0f;
    static constexpr float distanceForDisableGetIn = 6.0f;
    static constexpr float JumpOutFromCarAnimationLenght = 1.05f;
    static constexpr float JumpOutFromMotoAnimationLenght = 0.2f;
    static constexpr float JumpOutFromHelicopterAnimationLenght = 2.7f;
    static constexpr float GetInMotorcycleAnimationLength = 2.0f;
    static constexpr float ChoicePeriod = 0.1f;

    // Set at creation when empty; read while empty, looked up in the scene.
    static PlayerInteractionsManager* Instance();
    // The current player body (through the player registry), or none.
    static ::Player* Player();
    Game::Character::CharacterController::AnimationController* animationController() const;

    // The vehicle on offer, being entered, driven, or last left.
    platform::Ref<DrivableVehicle> LastDrivableVehicle;
    float MovePlayerToVehicleSpeed = 10.0f;
    float RotatePlayerToVehicleSpeed = 1.0f;
    bool MovePlayerToVehicle = false;
    // The take button, shown while a pick-up is touched; `pickup` is the touched one.
    platform::Ref<platform::GameObject> GetWeaponButton;
    platform::Ref<Game::PickUps::PickUp> pickup;
    platform::Ref<platform::GameObject> GetInVehicleButton;
    platform::Ref<platform::GameObject> GetOutVehicleButton;
    platform::Ref<platform::GameObject> GetInMetroButton;
    // Shown while a ride-on prop is in reach.
    platform::Ref<platform::GameObject> GetInPropsButton;
    SpritesForGetInButton GetInSprites;
    platform::Ref<platform::Transform> skeletonOfCharacter, characterHips;
    platform::Ref<platform::Transform> skeletonInVehicle, driverHips;
    // The hero's rig hangs under a vehicle's animator (his own animator let go of it).
    bool skeletonLent = false;
    float tweakTimer = 0.0f;
    float tweakTimeOut = 0.0f;
    bool forceEnter = false;
    std::vector<platform::Ref<DrivableVehicle>> vehiclesWithObstacles;
    // Candidates reported by the character's sensor, each once, in the order they came.
    std::vector<platform::Ref<DrivableVehicle>> nearestVehicles;
    bool outFromCar = false;
    bool currentStateForGetInButton = false;
    bool inVehicle = false;
    // The player's skeleton sits on a seat of a vehicle that is neither a bicycle nor a motorbike.
    bool sitInVehicle = false;
    float time = 0.0f;

    platform::Transform* SkeletonOfCharacter() const { return skeletonOfCharacter.get(); }
    platform::Transform* CharacterHips() const { return characterHips.get(); }
    platform::Transform* SkeletonInVehicle() const { return skeletonInVehicle.get(); }
    platform::Transform* DriverHips() const { return driverHips.get(); }

    bool IsPlayerInMetro() const;
    bool InteractionsAllowed() const;
    void AddObstacle(DrivableVehicle* vehicle);
    void RemoveObstacles();
    void NewNearestVehicle(DrivableVehicle* vehicle);
    void ClearNearestVehicle() { nearestVehicles.clear(); }
    bool IsAbleToInteractWithVehicle();
    // The take button's handler: takes the touched pick-up, if any.
    void OnPickUpWeapon();
    // The get-in button's handler.
    void GetIntoVehicle();
    // Seats the player in LastDrivableVehicle (the end of the walk; at once for tanks and mechs).
    void InteractionWithVehicle();
    void SwitchInOutVehicleButtons(bool vehicleIn, bool vehicleOut, bool wait);
    void SwitchSpriteOnGetInButton(VehicleType kind, bool watchAd);
    void TweakingSkeleton(platform::Transform* character, platform::Transform* sample, float tic);
    void StopTweakingSkeleton();
    void MoveCharacterToSitPosition(platform::Transform*, platform::Transform*, float) {}
    bool IsReplaceOnRagdollAfterAnimation() const;

    // The exit side.
    bool IsPossibleGetOut();
    void GetOutFromVehicle(bool isRagdoll);
    void DieInCar();
    // `announce` off: the body that takes over a seat the player has just taken (the log already
    // named the car).
    void InstantEnterVehicle(DrivableVehicle* vehicle, bool isTransformer, bool announce = true);
    DrivableVehicle* InstantExitVehicle(bool isTransformer);
    void ResetGetInOutButtons();
    void ResetCharacterHipsPlace() { characterHips = skeletonOfCharacter; }
    void SwitchSkeletons(bool on, bool isAnimatorRebind);
    bool IsDrivingAVehicle() const { return LastDrivableVehicle && LastDrivableVehicle->controller; }
    platform::Vector3 GetPlayerPosition() const;
    // Moves the player there once it is on foot, standing and not getting in or out; a request
    // while another waits replaces it. False without a player body.
    bool TeleportPlayerToPosition(const platform::Vector3& position, const platform::Quaternion& rotation);
    bool TeleportPlayerToPosition(const platform::Vector3& position) {
        return TeleportPlayerToPosition(position, platform::Quaternion::identity());
    }
    bool TeleportPlayerToPosition(platform::Transform* target);

    // The vehicle choice (every 0.1 s while on foot).
    void ChooseVehicle();
    bool TeleportPending() const { return teleportPending_; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static platform::Ref<PlayerInteractionsManager> instance;
    // Shows the prompts once the wait is over, unless a later request came meanwhile.
    platform::Routine ShowButtonsLater(int request, bool vehicleOut);
    platform::Routine Teleport(platform::Vector3 position, platform::Quaternion rotation, int ticket);
    void FindButtons();
    void SeatGlide();
    void SitInCarMessage(DrivableVehicle* vehicle);
    void BackToFootCamera(bool targetPlayer);

    std::unique_ptr<SlowUpdateProc> choice_;
    int teleportTicket_ = 0;
    // Counts the prompt requests, so a wait knows whether it is still the last word.
    int buttonsRequest = 0;
    bool teleportPending_ = false;
};
