/*
 * Takes the hero into and out of vehicles and runs the HUD prompts that offer it. Vehicles
 * reported as near are weighed at intervals by ChooseVehicle, which sets LastDrivableVehicle and
 * the prompt. A press in Update then starts the approach, InteractionWithVehicle seats the hero
 * and SeatGlide brings the body to its place. GetOutFromVehicle reverses this, and the instant
 * variants swap without an approach. The steps share inVehicle, MovePlayerToVehicle and the
 * motor's tweakStart, and an entry or exit is refused while the previous one is still settling.
 * Teleports wait until the hero is on foot.
 */
#include "player/PlayerInteractionsManager.h"

#include <cmath>
#include <string>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/Controls.h"
#include "foundation/MetroManager.h"
#include "foundation/PointSoundManager.h"
#include "foundation/RadioManager.h"
#include "frontend/HudLayout.h"
#include "frontend/InGameLogManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "player/AnimationController.h"
#include "player/CharacterPropsController.h"
#include "player/DontGoThroughThings.h"
#include "player/PlayerDieManager.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/SuperKick.h"
#include "vehicles/DrivableBike.h"
#include "vehicles/DrivableCar.h"
#include "vehicles/DrivableHelicopter.h"
#include "vehicles/DrivableMotorcycle.h"
#include "vehicles/DummyDriver.h"
#include "vehicles/SimpleWheelController.h"
#include "vehicles/VehicleController.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;
using Game::Character::CharacterController::AnimationController;
using Game::Vehicle::VehicleController;

platform::Ref<PlayerInteractionsManager> PlayerInteractionsManager::instance;

// Searches the scene when asked before Awake has set the reference. The result is null when the
// scene holds no manager.
PlayerInteractionsManager* PlayerInteractionsManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<PlayerInteractionsManager>();
    return instance.get();
}

::Player* PlayerInteractionsManager::Player() {
    // Fetched anew at each call, since the manager or its player may be absent. Callers have to
    // test for null.
    PlayerManager* pm = PlayerManager::Instance();
    return pm ? pm->Player.get() : nullptr;
}

AnimationController* PlayerInteractionsManager::animationController() const {
    ::Player* p = Player();
    // Null both without a player and when the player has no motor yet.
    return p ? p->Motor() : nullptr;
}

void PlayerInteractionsManager::Awake() {
    // Room for the cars beside the hero on a crowded kerb, so meeting them grows nothing in play.
    nearestVehicles.reserve(16);
    if (!instance) instance = this;
}

void PlayerInteractionsManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void PlayerInteractionsManager::Start() {
    FindButtons();
    // The choice runs at intervals because it measures distances and switches prompts, which need
    // not happen in each frame. The callback holds this, and the manager owns the object that
    // holds the callback.
    choice_ = std::make_unique<SlowUpdateProc>([this] { ChooseVehicle(); }, ChoicePeriod);
}

// The HUD's prompts when the scene names none.
void PlayerInteractionsManager::FindButtons() {
    GameObject* hud = GameObject::Find(std::string("UI/Canvas/") + HudLayout::RootName + "/HudPanel");
    if (!hud) return;
    auto find = [hud](const char* name) -> GameObject* {
        Transform* t = hud->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    };
    // A button already set in the scene wins over the one found by name.
    if (!GetInVehicleButton) GetInVehicleButton = find(HudLayout::GetInVehicleName);
    if (!GetOutVehicleButton) GetOutVehicleButton = find(HudLayout::GetOutVehicleName);
    if (!GetWeaponButton) GetWeaponButton = find(HudLayout::TakePickUpName);
    if (!GetInMetroButton) GetInMetroButton = find(HudLayout::GetInMetroName);
}

void PlayerInteractionsManager::OnPickUpWeapon() {
    if (Game::PickUps::PickUp* p = pickup.get()) p->PickUpThing();
}

bool PlayerInteractionsManager::IsPlayerInMetro() const {
    return Game::GlobalComponent::MetroManager::InstanceExists() && Game::GlobalComponent::MetroManager::Instance()->InMetro;
}

bool PlayerInteractionsManager::InteractionsAllowed() const {
    // The massacre task and the weapon reload come with the missions and the player's weapons.
    return true;
}

void PlayerInteractionsManager::AddObstacle(DrivableVehicle* vehicle) {
    // A vehicle that reports no obstacle added is not recorded, so RemoveObstacles later undoes
    // just what was done here.
    if (!vehicle || !vehicle->AddObstacle()) return;
    vehiclesWithObstacles.emplace_back(vehicle);
}

void PlayerInteractionsManager::RemoveObstacles() {
    // A vehicle destroyed in the meantime reads as null and is passed over.
    for (auto& v : vehiclesWithObstacles)
        if (DrivableVehicle* d = v.get()) d->RemoveObstacle();
    vehiclesWithObstacles.clear();
}

void PlayerInteractionsManager::NewNearestVehicle(DrivableVehicle* vehicle) {
    if (!vehicle) return;
    // A repeated report must not add a second entry: ChooseVehicle treats a list of one in a
    // shorter way than a longer list. Vehicles leave the list there, once they are too far off.
    for (const auto& v : nearestVehicles)
        if (v.get() == vehicle) return;
    nearestVehicles.emplace_back(vehicle);
}

bool PlayerInteractionsManager::IsAbleToInteractWithVehicle() {
    DrivableVehicle* v = LastDrivableVehicle.get();
    return v && v->IsAbleToEnter();
}

bool PlayerInteractionsManager::IsReplaceOnRagdollAfterAnimation() const {
    DrivableVehicle* v = LastDrivableVehicle.get();
    return v && v->GetVehicleType() == VehicleType::Motorbike;
}

// ---- The frame ----

void PlayerInteractionsManager::FixedUpdate() {
    // Null until Start has run, and a physics step may come before that.
    if (choice_) choice_->ProceedOnFixedUpdate();
}

void PlayerInteractionsManager::Update() {
    // Runs on between calls and is set back by SwitchInOutVehicleButtons, where it spaces out the
    // sound of a vehicle nearby.
    time += platform::Time::deltaTime();
    SeatGlide();
    // The one "Action" button (the on-screen use and exit buttons; F, also when the desktop controls
    // are off, as the input table's key fallback has it) presses the prompt shown.
    if (!Controls::GetButtonDown("Action") && !platform::Input::GetKeyDown(platform::KeyCode::F)) return;
    // What the HUD shows decides what the press does. Where a button is missing, the matching
    // state stands in for it.
    const bool outShown = GetOutVehicleButton ? GetOutVehicleButton->activeSelf() : inVehicle;
    const bool inShown = GetInVehicleButton ? GetInVehicleButton->activeSelf() : currentStateForGetInButton;
    const bool takeShown = GetWeaponButton ? GetWeaponButton->activeSelf() : pickup.get() != nullptr;
    // The pick-up under the hero goes before the vehicle prompts.
    if (takeShown && pickup) {
        OnPickUpWeapon();
    } else if (inVehicle) {
        // While seated, a press with the exit prompt hidden does nothing and does not fall through
        // to the other prompts.
        if (outShown) GetOutFromVehicle(false);
    } else if (inShown) {
        GetIntoVehicle();
    } else if (GetInMetroButton && GetInMetroButton->activeSelf() && Game::GlobalComponent::MetroManager::InstanceExists()) {
        Game::GlobalComponent::MetroManager::Instance()->GetInMetro();
    }
}

// Draws the body towards the entry point frame by frame, then snaps it into place.
// IsPossibleGetOut refuses an exit while the flag is up, so each way out of this method that ends
// the glide must lower it.
void PlayerInteractionsManager::SeatGlide() {
    if (!MovePlayerToVehicle) return;
    DrivableVehicle* v = LastDrivableVehicle.get();
    ::Player* p = Player();
    // With the vehicle or the player gone the glide cannot finish, and a flag left up would block
    // later entries and exits.
    if (!v || !p) {
        MovePlayerToVehicle = false;
        return;
    }
    const auto& points = v->VehiclePoints.EnterFromPositions;
    size_t index = 0;
    // A forced entry uses the fourth point, except on a motorbike, which picks between its first
    // two by the side the hero stands on.
    if (forceEnter && v->GetVehicleType() != VehicleType::Motorbike) index = 3;
    else if (v->GetVehicleType() == VehicleType::Motorbike && !v->PointOnTheLeft(p->transform()->position())) index = 1;
    // A point missing from the vehicle falls back to the first. If that is missing too, the glide
    // is given up and the body stays where it is.
    if (index >= points.size() || !points[index]) index = 0;
    if (points.empty() || !points[index]) {
        MovePlayerToVehicle = false;
        return;
    }
    Transform* target = points[index].get();
    Transform* body = p->transform();
    // The share of the remaining distance covered in this frame. At a speed of 5 and a frame of
    // 0.02 seconds it is 0.1, so the steps shrink as the body nears. The upper bound keeps a long
    // frame from overshooting.
    const float t = std::clamp(platform::Time::deltaTime() * MovePlayerToVehicleSpeed, 0.0f, 1.0f);
    body->set_position(Vector3::Lerp(body->position(), target->position(), t));
    // This share is applied per frame without regard to the frame's length, unlike the one for the
    // position.
    body->set_rotation(Quaternion::Slerp(body->rotation(), target->rotation(), RotatePlayerToVehicleSpeed));
    // The squared distance is compared, so the body snaps from about 0.32 units away. Lerp alone
    // would creep closer without quite arriving.
    if ((body->position() - target->position()).sqrMagnitude() < 0.1f) {
        MovePlayerToVehicle = false;
        body->set_position(target->position());
        body->set_rotation(target->rotation());
        // Navigation would otherwise go on steering a body that now moves with the vehicle.
        if (platform::NavigationAgent* a = p->agent.get()) a->set_enabled(false);
    }
}

// Watches over the blend into the seated pose, marked by the motor's tweakStart. A motorbike ends
// it at once, while a car keeps the hero's animator off until tweakTimeOut has passed.
void PlayerInteractionsManager::LateUpdate() {
    AnimationController* motor = animationController();
    if (!motor || !motor->tweakStart) return;
    DrivableVehicle* v = LastDrivableVehicle.get();
    if (v && v->GetVehicleType() == VehicleType::Motorbike) {
        motor->tweakStart = false;
        tweakTimer = 0.0f;
        return;
    }
    // A null vehicle fails this cast too, so the animator is left alone when there is nothing to
    // sit in.
    if (!dynamic_cast<Game::Vehicle::DrivableCar*>(v)) return;
    // Repeated in each frame of the blend, so the animator cannot pose the bones again if
    // something switches it back on.
    if (platform::Animator* a = motor->MainAnimator.get()) a->set_enabled(false);
    tweakTimer += platform::Time::deltaTime();
    // With the 3 seconds set by GetIntoVehicle this takes about 150 frames of 0.02 seconds. The
    // timer goes back to zero so that the next entry gets its full time.
    if (tweakTimer > tweakTimeOut) {
        motor->tweakStart = false;
        tweakTimer = 0.0f;
    }
}

// ---- The choice and the buttons ----

void PlayerInteractionsManager::ChooseVehicle() {
    // In the seat the prompts belong to the entry and exit methods, and LastDrivableVehicle must
    // stay the vehicle being driven.
    if (inVehicle) return;
    ::Player* p = Player();
    if (nearestVehicles.empty() || !InteractionsAllowed() || !p) {
        SwitchInOutVehicleButtons(false, false, false);
        return;
    }
    const Vector3 at = p->transform()->position();
    auto distance = [&](DrivableVehicle* v) { return Vector3::Distance(at, v->transform()->position()); };
    if (nearestVehicles.size() == 1) {
        DrivableVehicle* v = nearestVehicles[0].get();
        // The vehicle was destroyed while listed, so the list is emptied and no prompt may point
        // to it.
        if (!v) {
            nearestVehicles.clear();
            SwitchInOutVehicleButtons(false, false, false);
            return;
        }
        if (v->IsAbleToEnter()) {
            // A vehicle exactly at the limit already counts as too far.
            if (distance(v) >= distanceForDisableGetIn) {
                nearestVehicles.clear();
                SwitchInOutVehicleButtons(false, false, false);
            } else {
                LastDrivableVehicle = v;
                SwitchInOutVehicleButtons(true, false, false);
            }
        }
        return;
    }
    // The hero is already on the way to a vehicle, and a nearer one must not replace the target
    // under him.
    if (p->MoveToCar) return;
    // The first candidate's distance bounds the choice; among equals the later one wins.
    DrivableVehicle* first = nearestVehicles[0].get();
    float bound = first ? distance(first) : 0.0f;
    // The candidates still near are kept in order, in the list's own storage.
    size_t kept = 0;
    // One pass both picks the nearest and drops what is gone or far. With enterable vehicles at 3,
    // 2 and 2.5, the first is taken, the second replaces it and the third fails against the bound
    // of 2.
    for (size_t i = 0; i < nearestVehicles.size(); ++i) {
        DrivableVehicle* v = nearestVehicles[i].get();
        if (!v) continue;
        const float d = distance(v);
        if (d >= distanceForDisableGetIn) continue;
        // Moves a kept entry down over a dropped one. Since kept does not run ahead of i, no entry
        // still to be read is overwritten.
        if (kept != i) nearestVehicles[kept] = nearestVehicles[i];
        ++kept;
        if (v->IsAbleToEnter() && d <= bound) {
            LastDrivableVehicle = v;
            bound = d;
            SwitchInOutVehicleButtons(true, false, false);
        }
    }
    // Cuts off the leftovers behind the kept entries. Of five with the second gone and the fourth
    // far, three are kept and the last two slots are erased.
    nearestVehicles.erase(nearestVehicles.begin() + static_cast<std::ptrdiff_t>(std::min(kept, nearestVehicles.size())), nearestVehicles.end());
}

// Sets both prompts in one request. With wait, or shortly after stepping out, hiding happens at
// once and showing is left to ShowButtonsLater.
void PlayerInteractionsManager::SwitchInOutVehicleButtons(bool vehicleIn, bool vehicleOut, bool wait) {
    ::Player* p = Player();
    // A transformer player has no vehicle prompts, so the request is dropped before any state
    // changes.
    if (p && p->IsTransformer) return;
    if (!GetInVehicleButton || !GetOutVehicleButton) {
        platform::Debug::LogWarning("GetOutButton or GetInButton is not set");
        return;
    }
    // Kept for ShowButtonsLater, which reads it after its wait, and for Update when there is no
    // button to ask.
    currentStateForGetInButton = vehicleIn;
    if (DrivableVehicle* v = LastDrivableVehicle.get()) {
        SwitchSpriteOnGetInButton(v->GetVehicleType(), v->DoWatchAdToPlay);
        // The choice calls this again and again beside a vehicle, so the sound gets at most one
        // chance per waiting time. The clock starts over even for a vehicle without a sound.
        if (time > waitingTimeForVehicleButtons) {
            time = 0.0f;
            if (v->playNearSound) {
                const VehicleType kind = v->GetVehicleType();
                if (kind == VehicleType::Car || kind == VehicleType::Copter)
                    if (PointSoundManager* sounds = PointSoundManager::Instance())
                        sounds->PlaySoundAtPoint(v->transform()->position(), kind == VehicleType::Car ? "CarStart" : "Heli");
            }
        }
    }
    CharacterPropsController* props = CharacterPropsController::Instance();
    if (wait || outFromCar || (props && props->isSkating)) {
        // Only showing waits: a prompt this request takes away goes at once, or "Get in" would stay
        // up in the seat (and "Get out" on foot) for the whole wait.
        if (!vehicleIn && !(props && props->isSkating)) GetInVehicleButton->SetActive(false);
        if (!vehicleOut) GetOutVehicleButton->SetActive(false);
        // The new number makes waits started earlier stale, so of several overlapping requests
        // only the newest can show its prompts.
        StartRoutine(ShowButtonsLater(++buttonsRequest, vehicleOut));
        return;
    }
    ++buttonsRequest;  // a wait still running must not undo this
    // Hiding and showing both happen now, with no wait to follow.
    GetInVehicleButton->SetActive(vehicleIn);
    GetOutVehicleButton->SetActive(vehicleOut);
}

platform::Routine PlayerInteractionsManager::ShowButtonsLater(int request, bool vehicleOut) {
    co_await platform::WaitForSeconds(waitingTimeForVehicleButtons);
    // Cleared before the request number is tested, so a replaced wait ends the delay too. If
    // requests kept coming faster than the wait, each would be stale when it woke, and prompts
    // would stay delayed for good.
    outFromCar = false;
    // An older wait brings up no prompt of a state the player has left since (the seat he took
    // after stepping out); the robot has none.
    if (request != buttonsRequest) co_return;
    ::Player* p = Player();
    if (p && p->IsTransformer) co_return;
    CharacterPropsController* props = CharacterPropsController::Instance();
    if (GetInVehicleButton && !(props && props->isSkating)) GetInVehicleButton->SetActive(currentStateForGetInButton);
    if (GetOutVehicleButton) GetOutVehicleButton->SetActive(vehicleOut);
}

void PlayerInteractionsManager::SwitchSpriteOnGetInButton(VehicleType kind, bool watchAd) {
    GameObject* button = GetInVehicleButton.get();
    if (!button) return;
    std::shared_ptr<platform::Sprite> sprite;
    // A kind without a picture of its own leaves the button's present one in place.
    switch (kind) {
        case VehicleType::Car: sprite = GetInSprites.Car; break;
        case VehicleType::Motorbike: sprite = GetInSprites.Motorbike; break;
        case VehicleType::Bicycle: sprite = GetInSprites.Bicycle; break;
        case VehicleType::Tank: sprite = GetInSprites.Tank; break;
        case VehicleType::Copter: sprite = GetInSprites.Copter; break;
        case VehicleType::Boat: sprite = GetInSprites.Boat; break;
        case VehicleType::Mech: sprite = GetInSprites.Mech; break;
        default: break;
    }
    if (sprite)
        if (auto* image = button->GetComponent<platform::Image>()) image->set_sprite(sprite);
    // The first child is the ad badge (our prompt's first child is its label when it has no badge).
    if (button->transform()->childCount() > 1) button->transform()->GetChild(0)->gameObject()->SetActive(watchAd);
}

// ---- Getting in ----

void PlayerInteractionsManager::GetIntoVehicle() {
    // Starts an entry. Most kinds only hand the player a point to walk to, and the seating is done
    // later by InteractionWithVehicle. A tank or mech has no walk and is boarded in this call.
    DrivableVehicle* v = LastDrivableVehicle.get();
    ::Player* p = Player();
    AnimationController* motor = p ? p->Motor() : nullptr;
    // Refuses while another entry, a blend or a kick is under way, and when the hero is in the air
    // or switched off. These tests come before the first change, so a press refused here leaves
    // hero and vehicle untouched.
    if (!v || !p || !motor || motor->tweakStart || inVehicle || MovePlayerToVehicle || !v->IsAbleToEnter() || SuperKick::isInKickState ||
        !motor->AnimOnGround || !p->gameObject()->activeInHierarchy() || !p->enabled())
        return;
    if (v->DoWatchAdToPlay) {
        // The rewarded video that unlocks a vehicle comes with the ad service; until then it stays locked.
        return;
    }
    if (CharacterPropsController* props = CharacterPropsController::Instance()) props->PropHandles(false);
    const auto& points = v->VehiclePoints.EnterFromPositions;
    // Gives null for an index beyond the list, so a vehicle with few entry points does not cause a
    // read past its end.
    auto entry = [&](size_t i) -> Transform* { return i < points.size() ? points[i].get() : nullptr; };
    platform::Rigidbody* rb = v->MainRigidbody();
    Transform* vt = v->transform();
    switch (v->GetVehicleType()) {
        case VehicleType::Car:
            // The player does the walking from these two fields. While MoveToCar is set,
            // ChooseVehicle leaves the target alone when several vehicles are near.
            p->MoveToCar = true;
            p->CarToMove = entry(0);
            skeletonOfCharacter = p->GetMetarig();
            tweakTimeOut = 3.0f;
            break;
        case VehicleType::Motorbike: {
            // A dot product of 0.2 is a lean of about 78 degrees, so the bike is lying down. It is
            // lifted by one unit first, so that turning it upright does not push it into the
            // ground.
            if (Vector3::Dot(vt->up(), Vector3::up()) <= 0.2f) vt->set_position(vt->position() + Vector3::up());
            for (auto* wheel : v->GetComponentsInChildren<Game::Vehicle::SimpleWheelController>(true)) wheel->ResetWheelCollider();
            // Looking along its own forward direction keeps the heading and takes out the roll.
            vt->LookAt(vt->position() + vt->forward() * 2.0f);
            if (rb) {
                // Stops the bike from tipping over while the hero comes up to it. The bit is added
                // to the constraints already set, which stay in force.
                rb->set_constraints(rb->constraints() | platform::RigidbodyConstraints::FreezeRotationZ);
                rb->set_velocity(Vector3::zero());
            }
            p->MoveToCar = true;
            // Uses the same side test as SeatGlide, so the walk and the glide head for the same
            // point.
            p->CarToMove = entry(v->PointOnTheLeft(p->transform()->position()) ? 0 : 1);
            tweakTimeOut = 3.0f;
            break;
        }
        case VehicleType::Bicycle: {
            const Vector3 e = vt->eulerAngles();
            // Only the roll is taken out. Pitch and heading stay, so the bicycle still follows the
            // slope it stands on.
            vt->set_eulerAngles(Vector3(e.x, e.y, 0.0f));
            if (rb) rb->set_constraints(rb->constraints() | platform::RigidbodyConstraints::FreezeRotationZ);
            p->MoveToCar = true;
            p->CarToMove = entry(0);
            tweakTimeOut = 3.0f;
            break;
        }
        case VehicleType::Copter: {
            // Comes before MoveToCar is set, so the hero does not set off towards a helicopter
            // standing in water.
            if (v->WaterSensor && v->WaterSensor->InWater()) return;
            const Vector3 e = vt->eulerAngles();
            vt->set_eulerAngles(Vector3(e.x, e.y, 0.0f));
            p->MoveToCar = true;
            p->CarToMove = entry(0);
            platform::Debug::Log("In Helicopter");
            break;
        }
        case VehicleType::Tank:
        case VehicleType::Mech:
            // The hero's model is hidden inside these, and GetOutFromVehicle shows it again.
            if (GameObject* model = p->rootModel.get()) model->SetActive(false);
            InteractionWithVehicle();
            return;
        default:
            return;
    }
    // Reached by the kinds that are walked to. InteractionWithVehicle removes the obstacle when
    // the hero is seated.
    AddObstacle(v);
}

// Seats the hero in LastDrivableVehicle once the approach is over. It hands over the controls,
// ties the body to the vehicle, swaps the prompts and puts out a driver already sitting there.
void PlayerInteractionsManager::InteractionWithVehicle() {
    if (!InteractionsAllowed()) return;
    DrivableVehicle* v = LastDrivableVehicle.get();
    ::Player* p = Player();
    if (!v || !p) return;
    RemoveObstacles();
    // A living seated NPC driver is pulled out: a forced entry.
    Game::Vehicle::DummyDriver* dummy = v->GetComponentInChildren<Game::Vehicle::DummyDriver>();
    // Kept as a member because SeatGlide reads it in later frames to choose the entry point.
    forceEnter = dummy && !dummy->DriverDead && dummy->HaveDriver();
    if (v->VehicleSpecificPrefab && v->VehicleSpecificPrefab->HasRadio)
        if (RadioManager* radio = RadioManager::Instance()) radio->EnableRadio();
    // From here Update glides the body to its seat, and an exit is refused until it has arrived.
    MovePlayerToVehicle = true;
    v->Drive(p);
    // The hero's own rig is remembered while he is in the seat, since the way out returns
    // characterHips to it.
    skeletonOfCharacter = characterHips = p->GetMetarig();
    if (auto* bike = dynamic_cast<Game::Vehicle::DrivableBike*>(v)) {
        // A bike carries its rider's rig itself. Other vehicles have it below the controller's
        // player skeleton, and a missing link there leaves the rig null.
        skeletonInVehicle = driverHips = bike->metarig.get();
    } else {
        Transform* rig = nullptr;
        if (VehicleController* c = v->controller.get())
            if (c->VehicleSpecific)
                if (Transform* s = c->VehicleSpecific->PlayerSkeleton()) rig = s->Find("metarig");
        skeletonInVehicle = driverHips = rig;
    }
    // The body now moves with the vehicle. InstantExitVehicle later finds the vehicle through this
    // parent.
    p->transform()->SetParent(v->transform());
    p->GetInOutVehicle(true, forceEnter, v, false);
    if (VehicleController* c = v->controller.get()) c->Animate(v);
    p->ProceedDriverStatus(v, true, 0.0f);
    ClearNearestVehicle();
    // Takes "Get in" away at once and brings up "Get out" after the wait.
    SwitchInOutVehicleButtons(false, true, true);
    if (dummy) dummy->InitOutOfVehicle(forceEnter, p, IsReplaceOnRagdollAfterAnimation());
    SitInCarMessage(v);
    // Set at the end of the seating. From now on ChooseVehicle leaves the prompts alone and a
    // press means getting out.
    inVehicle = true;
}

void PlayerInteractionsManager::SitInCarMessage(DrivableVehicle* v) {
    if (!v->VehicleSpecificPrefab) return;
    if (InGameLogManager* log = InGameLogManager::InstanceOrNull())
        log->RegisterNewMessage(MessageType::SitInCar, Game::Vehicle::VehicleListName(v->VehicleSpecificPrefab->Name));
}

// Turns the character's bones towards the sample's pose, matching children by name. A bone with no
// partner is skipped together with what hangs below it. Only rotations are copied, so the
// character keeps its own proportions.
void PlayerInteractionsManager::TweakingSkeleton(Transform* character, Transform* sample, float tic) {
    if (!character || !sample) return;
    std::vector<std::pair<Transform*, Transform*>> stack{{character, sample}};
    while (!stack.empty()) {
        // A parent is turned before its children are put on the stack. These are world rotations,
        // so turning a parent later would spoil those of its children.
        auto [c, s] = stack.back();
        stack.pop_back();
        // From 1 upwards the sample's rotation is taken exactly. Below that, tic is the share of
        // the way covered in this call.
        c->set_rotation(tic >= 1.0f ? s->rotation() : Quaternion::Slerp(c->rotation(), s->rotation(), tic));
        for (Transform* child : c->children())
            if (Transform* match = s->Find(child->gameObject()->name())) stack.emplace_back(child, match);
    }
    DrivableVehicle* v = LastDrivableVehicle.get();
    if (v && v->GetVehicleType() != VehicleType::Bicycle && v->GetVehicleType() != VehicleType::Motorbike) sitInVehicle = true;
}

void PlayerInteractionsManager::StopTweakingSkeleton() {
    if (AnimationController* motor = animationController()) motor->tweakStart = false;
}

// ---- Getting out ----

bool PlayerInteractionsManager::IsPossibleGetOut() {
    DrivableVehicle* v = LastDrivableVehicle.get();
    // The glide must be over, or it would go on pulling the body to the seat after the exit.
    if (!v || !inVehicle || MovePlayerToVehicle) return false;
    AnimationController* motor = animationController();
    // A motorbike is exempt because LateUpdate drops its blend without running it.
    if (motor && motor->tweakStart && v->GetVehicleType() != VehicleType::Motorbike) return false;
    return true;
}

// Brings back the camera mode the game started with. Without targetPlayer the camera's target is
// left as it is, which GetOutFromVehicle uses for a ragdoll exit.
void PlayerInteractionsManager::BackToFootCamera(bool targetPlayer) {
    CameraManager* cm = CameraManager::Instance();
    ::Player* p = Player();
    if (!cm) return;
    cm->SetMode(cm->ActivateModeOnStart.get(), false);
    if (CameraMode* mode = cm->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
    if (targetPlayer && p) cm->SetCameraTarget(p->transform());
}

// Leaves in two parts: first the body, by a way that suits the vehicle, then the steps common to
// all kinds, such as radio, camera, controls and prompts. A refusal or a missing player changes
// nothing.
void PlayerInteractionsManager::GetOutFromVehicle(bool isRagdoll) {
    if (!IsPossibleGetOut()) return;
    DrivableVehicle* v = LastDrivableVehicle.get();
    ::Player* p = Player();
    if (!p) return;
    // The hero has taken on the vehicle's tilt. Only the heading is kept, so that he stands
    // upright.
    auto yawOnly = [p] {
        const Vector3 e = p->transform()->eulerAngles();
        p->transform()->set_eulerAngles(Vector3(0.0f, e.y, 0.0f));
    };
    platform::Rigidbody* rb = v->MainRigidbody();
    // Measured before the vehicle is stopped below, as it decides between jumping and stepping
    // out.
    const float speed = rb ? rb->velocity().magnitude() : 0.0f;
    // Under water the kind no longer matters. The model is shown in any case, because a tank or
    // mech had hidden it.
    if (v->DeepInWater) {
        p->transform()->SetParent(nullptr);
        characterHips = skeletonOfCharacter;
        if (GameObject* model = p->rootModel.get()) model->SetActive(true);
        p->GetInOutVehicle(false, false, v, true);
        yawOnly();
    } else {
        switch (v->GetVehicleType()) {
            case VehicleType::Car: {
                VehicleController* c = v->controller.get();
                // A car without a controller is treated like one whose controller does not allow a
                // normal exit.
                const bool crash = !c || !c->EnabledToExit();
                // Both are needed for the jump. At the drop speed or above, a car with no exit
                // animation is stopped and left on the spot like a slow one.
                if (speed >= DropFromSpeedCar && v->HasExitAnimation()) {
                    characterHips = skeletonOfCharacter;
                    p->JumpOutFromVehicle(true, JumpOutFromCarAnimationLenght, true, true, false, false, v);
                } else {
                    if (c) c->StopVehicle(true);
                    characterHips = skeletonOfCharacter;
                    p->GetInOutVehicle(false, false, v, crash);
                    yawOnly();
                    platform::Debug::Log("Getting Out From car");
                }
                break;
            }
            case VehicleType::Motorbike:
                platform::Debug::Log("Motor Bike Out");
                characterHips = skeletonOfCharacter;
                p->ResetRotation();
                v->StopVehicle();
                p->GetInOutVehicle(false, false, v, isRagdoll);
                break;
            case VehicleType::Bicycle:
                characterHips = skeletonOfCharacter;
                // The rig goes back to the hero's model before he is taken off the bicycle.
                SwitchSkeletons(false, true);
                p->GetInOutVehicle(false, false, v, false);
                break;
            case VehicleType::Tank:
            case VehicleType::Mech:
                characterHips = skeletonOfCharacter;
                if (GameObject* model = p->rootModel.get()) model->SetActive(true);
                p->GetInOutVehicle(false, false, v, false);
                break;
            case VehicleType::Copter: {
                characterHips = skeletonOfCharacter;
                auto* heli = dynamic_cast<Game::Vehicle::DrivableHelicopter*>(v);
                // In the air the hero jumps, and on the ground he steps out. A vehicle that is no
                // DrivableHelicopter is left as if grounded.
                if (!heli || heli->IsGrounded()) p->GetInOutVehicle(false, false, v, false);
                else p->JumpOutFromVehicle(true, JumpOutFromHelicopterAnimationLenght, false, false, true, true, v);
                platform::Debug::Log("out Helicopter");
                break;
            }
            default:
                break;
        }
    }
    // Applies to the camera mode still in use, so it has to come before BackToFootCamera changes
    // the mode.
    if (v->GetVehicleType() == VehicleType::Mech)
        if (CameraManager* cm = CameraManager::Instance())
            if (CameraMode* mode = cm->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
    if (v->VehicleSpecificPrefab && v->VehicleSpecificPrefab->HasRadio)
        if (RadioManager* radio = RadioManager::Instance()) radio->DisableRadio();
    BackToFootCamera(!isRagdoll);
    Controls::SetControlsSubPanel(ControlsType::Character, 0);
    v->GetOut();
    p->ProceedDriverStatus(v, false, 0.0f);
    // A vehicle that cannot be entered again (sunk, still too fast) offers nothing, and "Get out"
    // must not stay up over a hero on foot.
    if (v->IsAbleToEnter()) SwitchInOutVehicleButtons(true, false, true);
    else SwitchInOutVehicleButtons(false, false, false);
    // Makes the requests that follow wait as well, until a ShowButtonsLater clears it, so "Get in"
    // does not flash up beside the hero at once.
    outFromCar = true;
    inVehicle = false;
    sitInVehicle = false;
}

// Puts the flags and prompts in the state after an exit, but moves neither the body nor the camera
// and does not touch the vehicle.
void PlayerInteractionsManager::ResetGetInOutButtons() {
    SwitchInOutVehicleButtons(true, false, true);
    outFromCar = true;
    inVehicle = false;
    sitInVehicle = false;
}

// Death in the seat: the normal exit runs first for the common steps, then the body is thrown out
// or turned into a ragdoll according to the vehicle.
void PlayerInteractionsManager::DieInCar() {
    if (!inVehicle) return;
    DrivableVehicle* v = LastDrivableVehicle.get();
    ::Player* p = Player();
    if (PlayerDieManager* die = PlayerDieManager::Instance()) {
        // Set before OnPlayerDie, so that the call already sees where the player died.
        die->dieInCar = true;
        die->OnPlayerDie();
    }
    if (CameraManager* cm = CameraManager::Instance()) cm->SetMode(Modes::Type::Dead, false);
    // Together with the next step this clears what makes IsPossibleGetOut refuse, so that a death
    // in the middle of getting in still gets the player out.
    MovePlayerToVehicle = false;
    StopTweakingSkeleton();
    if (p && p->IsTransformer) {
        // A transformer takes the short way out and gets no ragdoll from here.
        InstantExitVehicle(false);
        return;
    }
    if (!v || !p) return;
    GetOutFromVehicle(false);
    switch (v->GetVehicleType()) {
        case VehicleType::Car:
            characterHips = skeletonOfCharacter;
            // Without an exit animation the length is 0, so there is no animation time to wait
            // for.
            p->JumpOutFromVehicle(false, v->HasExitAnimation() ? JumpOutFromCarAnimationLenght : 0.0f, true, false, false, false, v);
            break;
        case VehicleType::Bicycle:
            SwitchSkeletons(false, true);
            p->ReplaceOnRagdoll(false, false);
            break;
        case VehicleType::Motorbike:
        case VehicleType::Copter:
            // The body must hang free of the vehicle before the ragdoll takes over, or it would be
            // carried along.
            p->transform()->SetParent(nullptr);
            characterHips = skeletonOfCharacter;
            p->ReplaceOnRagdoll(false, false);
            break;
        default:
            break;
    }
}

// ---- Instant swaps ----

void PlayerInteractionsManager::InstantEnterVehicle(DrivableVehicle* vehicle, bool isTransformer, bool announce) {
    ::Player* p = Player();
    // Skips the walk and the tests of GetIntoVehicle, so the caller decides whether an entry is
    // allowed at this moment.
    if (!vehicle || !p) return;
    platform::Debug::Log("here it is");
    LastDrivableVehicle = vehicle;
    if (vehicle->VehicleSpecificPrefab && vehicle->VehicleSpecificPrefab->HasRadio)
        if (RadioManager* radio = RadioManager::Instance()) radio->EnableRadio();
    skeletonOfCharacter = characterHips = p->GetMetarig();
    // A transformer keeps his own skeleton, is not hung below the vehicle here and has no glide to
    // a seat.
    if (!isTransformer) {
        if (auto* bike = dynamic_cast<Game::Vehicle::DrivableBike*>(vehicle)) {
            skeletonInVehicle = bike->metarig.get();
        } else {
            // The seated skeleton is taken from the vehicle's model, as Drive comes further down
            // and the controller is not consulted here.
            Game::Vehicle::VehicleSpecific* model = vehicle->VehicleSpecificPrefab.get();
            Transform* s = model ? model->PlayerSkeleton() : nullptr;
            skeletonInVehicle = s ? s->Find("mixamorig:Hips") : nullptr;
        }
        p->transform()->SetParent(vehicle->transform());
        MovePlayerToVehicle = true;
        characterHips = skeletonInVehicle;
    }
    p->GetInOutVehicle(true, forceEnter, vehicle, false);
    vehicle->Drive(p);
    p->ProceedDriverStatus(vehicle, true, 0.0f);
    ClearNearestVehicle();
    SwitchInOutVehicleButtons(false, true, true);
    if (announce) SitInCarMessage(vehicle);
    inVehicle = true;
}

// Finds the vehicle from the player's parent, not from LastDrivableVehicle, and returns it so the
// caller can go on working with it. Null means the player was not seated and nothing was changed.
DrivableVehicle* PlayerInteractionsManager::InstantExitVehicle(bool) {
    ::Player* p = Player();
    Transform* parent = p ? p->transform()->parent() : nullptr;
    // An unparented player sits in no vehicle: nothing to leave.
    DrivableVehicle* vehicle = parent ? parent->GetComponent<DrivableVehicle>() : nullptr;
    if (!vehicle) return nullptr;
    LastDrivableVehicle = vehicle;
    // Out of the seat at once: a seat blend or glide still under way from the entry would go on
    // holding the animator off (or pulling the body back) on foot.
    MovePlayerToVehicle = false;
    if (AnimationController* motor = animationController()) motor->CancelInvoke("DelayTweak");
    StopTweakingSkeleton();
    if (VehicleController* c = vehicle->controller.get()) c->StopVehicle(true);
    characterHips = skeletonOfCharacter;
    // The parent has served to find the vehicle and can go now. The rig follows in the next step,
    // so that the whole hero is out before he is set on foot.
    p->transform()->SetParent(nullptr);
    SwitchSkeletons(false, true);
    p->GetInOutVehicle(false, false, vehicle, false);
    p->ResetRotation();
    if (vehicle->VehicleSpecificPrefab && vehicle->VehicleSpecificPrefab->HasRadio)
        if (RadioManager* radio = RadioManager::Instance()) radio->DisableRadio();
    BackToFootCamera(true);
    Controls::SetControlsByType(ControlsType::Character);
    vehicle->GetOut();
    p->ProceedDriverStatus(vehicle, false, 0.0f);
    outFromCar = true;
    inVehicle = false;
    sitInVehicle = false;
    return vehicle;
}

// With on, lends the hero's rig to the vehicle by hanging it beside the rider's. Otherwise it
// brings the rig back below the hero's model. A bring-back may be asked for when nothing was lent,
// and the animator is then left alone if the rig is already home.
void PlayerInteractionsManager::SwitchSkeletons(bool on, bool isAnimatorRebind) {
    ::Player* p = Player();
    Transform* rig = skeletonOfCharacter.get();
    if (!p || !rig) return;
    platform::Animator* own = p->Motor() ? p->Motor()->MainAnimator.get() : nullptr;
    if (on) {
        Transform* rider = skeletonInVehicle.get();
        // Without a place to hang the rig, nothing is lent and the flag stays as it was.
        if (!rider || !rider->parent()) return;
        // The bike's animator finds its bones by their place in the tree, so it is bound again
        // after this move, not before it.
        rig->SetParent(rider->parent());
        if (isAnimatorRebind)
            if (auto* bike = dynamic_cast<Game::Vehicle::DrivableBike*>(LastDrivableVehicle.get()))
                if (platform::Animator* a = bike->animator.get()) a->Rebind();
        // The hero's own animator lets go of the bones that left its tree, or it would pose them too.
        if (own) own->Rebind();
        skeletonLent = true;
        return;
    }
    // Read before it is cleared, since the rebind below depends on whether the rig was away. Lent
    // and then returned with no rebind asked for, it still gets one.
    const bool lent = skeletonLent;
    skeletonLent = false;
    GameObject* model = p->rootModel.get();
    const bool home = rig->parent() == (model ? model->transform() : nullptr);
    if (!home && model) rig->SetParent(model->transform());
    // Home again, the bones need the hero's animator back even when the caller asks for no rebind.
    if (own && (lent || (!home && isAnimatorRebind))) own->Rebind();
    // A rig brought home without the reset (a bicycle's drop) keeps the place it had on the seat,
    // below the lifted hero: the reset is still owed when the rig is already home.
    if (isAnimatorRebind) {
        rig->set_localPosition(Vector3::zero());
        rig->set_localRotation(Quaternion::identity());
    }
}

// ---- Where the player is, and teleports ----

Vector3 PlayerInteractionsManager::GetPlayerPosition() const {
    // The vehicle's place stands for the driver's, whose own body may still be gliding to the
    // seat.
    if (IsDrivingAVehicle()) return LastDrivableVehicle->transform()->position();
    ::Player* p = Player();
    if (!p) return Vector3::zero();
    // A ragdoll's limbs move apart from the player's transform, so its hips tell where he really
    // lies.
    if (p->CurrentRagdoll())
        if (Transform* hips = p->GetRagdollHips()) return hips->position();
    return p->transform()->position();
}

bool PlayerInteractionsManager::TeleportPlayerToPosition(Transform* target) {
    if (!target) return false;
    // The target is read now, so it may move or vanish while the teleport waits.
    return TeleportPlayerToPosition(target->position(), target->rotation());
}

bool PlayerInteractionsManager::TeleportPlayerToPosition(const Vector3& position, const Quaternion& rotation) {
    // True means that the request was taken, not that the player has arrived: the move may have to
    // wait for him to leave a vehicle.
    if (!Player()) return false;
    // A later request replaces a pending one: the earlier routine sees its ticket is stale.
    StartRoutine(Teleport(position, rotation, ++teleportTicket_));
    return true;
}

// Position and rotation come by value because the routine outlives the call. References to the
// caller's values could be dead after the first wait.
platform::Routine PlayerInteractionsManager::Teleport(Vector3 position, Quaternion rotation, int ticket) {
    teleportPending_ = true;
    for (;;) {
        // A replaced routine leaves teleportPending_ up, as the newer one still needs it and will
        // lower it.
        if (ticket != teleportTicket_) co_return;
        ::Player* p = Player();
        PlayerManager* pm = PlayerManager::Instance();
        // Moving him in the seat, on the way in or out, or as a ragdoll would tear the body from
        // what holds it. This is asked again every quarter of a second.
        const bool busy = inVehicle || (pm && pm->IsGettingInOrOut()) || (p && p->CurrentRagdoll());
        if (!busy) break;
        co_await platform::WaitForSeconds(0.25f);
    }
    if (ticket != teleportTicket_) co_return;
    // Fetched again after the wait, as the player may have changed. With none left, the request
    // ends without a move.
    if (::Player* p = Player()) {
        GameObject* go = p->gameObject();
        // Position and rotation change while the body is inactive, so it wakes with both already
        // in place.
        go->SetActive(false);
        // A jump, not a movement: the anti-tunnelling ray must not sweep from the old place and
        // put the body back in front of the first wall between the two.
        if (DontGoThroughThings* sweep = p->dontGoThroughThings.get()) sweep->previousPosition = position + sweep->offset;
        p->transform()->set_position(position);
        p->transform()->set_rotation(rotation);
        go->SetActive(true);
    }
    // Keeps the teleport pending for one more frame after the move. A new request may arrive in
    // that time, hence the further look at the ticket.
    co_await nullptr;
    if (ticket == teleportTicket_) teleportPending_ = false;
}
