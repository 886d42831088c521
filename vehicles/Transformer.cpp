/*
 * Switches a character between a robot and a drivable car, and plays the sounds of its collisions.
 * Transform checks the cooldown and the free room, then starts RobotToCar or CarToRobot, which
 * hold transformating so that no second change begins. As a car, the robot is hidden and parented
 * to a vehicle whose health shares the robot's record; LeaveCar undoes this and returns the
 * vehicle to the pool. SeatInCar and ResetToRobotForm change the form at once, without animation.
 * Init prepares the links for all of this, and DeInit lets it run again. CarTransformer gives a
 * traffic car its robot's health, defence and experience.
 */
#include "vehicles/Transformer.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/InputManager.h"
#include "foundation/PointSoundManager.h"
#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/SmartHumanoidController.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/SceneLinks.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/AnimationController.h"
#include "player/DontGoThroughThings.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using Game::GlobalComponent::TypeOfSound;
using Motor = Game::Character::CharacterController::AnimationController;

namespace {

void PlayAt(const Vector3& at, TypeOfSound sound) {
    if (PointSoundManager* s = PointSoundManager::Instance()) s->PlaySoundAtPoint(at, sound);
}

// Turns a layer name into its mask bit: layer 8 gives 1 << 8 = 256. An unknown name gives 0, which
// changes nothing when removed from a mask, whereas shifting by -1 would be undefined.
int LayerBit(const char* name) {
    const int layer = platform::LayerNames::NameToLayer(name);
    return layer < 0 ? 0 : 1 << layer;
}

// Null on either side counts as not under, so callers treat such a hit as foreign.
bool Under(const platform::Component* c, const platform::Transform* root) {
    return c && root && c->transform()->IsChildOf(root);
}

}  // namespace

platform::TypeInfo& DescribeType(platform::TypeTag<TransformerForm>) {
    return platform::TypeBuilder<TransformerForm>("TransformerForm")
        .Value("Robot", TransformerForm::Robot)
        .Value("Car", TransformerForm::Car)
        .Info();
}

// Run-time links and timers start afresh in a copy.
Transformer::Transformer(const Transformer& o)
    : platform::GameBehaviour(o),
      DebugLog(o.DebugLog),
      currentForm(o.currentForm),
      robotModel(o.robotModel),
      transformationModel(o.transformationModel),
      timeToTPose(o.timeToTPose),
      timeToTransformation(o.timeToTransformation),
      carPrefab(o.carPrefab),
      carOffset(o.carOffset),
      transformationCollider(o.transformationCollider),
      isPlayer(o.isPlayer),
      animationDirection(o.animationDirection),
      SpaceCheckMask(o.SpaceCheckMask),
      transformationTryCD(o.transformationTryCD) {}

// Has no effect if Init or SeatInCar came first, so a robot already seated in a car stays in car
// form.
void Transformer::Start() { Init(TransformerForm::Robot); }

// Runs once until DeInit clears inited; later calls return before touching the form, so callers
// that need a certain form set currentForm themselves.
void Transformer::Init(TransformerForm form) {
    if (inited) return;
    if (DebugLog) platform::Debug::Log("Заинициэйтился");
    if (!robotModel)
        if (auto* skin = GetComponentInChildren<platform::SkinnedMeshRenderer>(true)) robotModel = skin->gameObject();
    ShowRobot(true);
    currentForm = form;
    // A template must not be shown or animated itself, so a copy is made under this robot. The
    // copy replaces the field, and a later Init then finds no template and makes no second copy.
    if (GameObject* model = transformationModel.get(); model && model->isTemplate()) {
        GameObject* copy = platform::Instantiate(model);
        copy->transform()->SetParent(transform(), false);
        copy->transform()->set_localPosition(Vector3::zero());
        copy->transform()->set_localRotation(Quaternion::identity());
        transformationModel = copy;
    }
    mainAnimator = GetComponent<platform::Animator>();
    transformAnimator = transformationModel ? transformationModel->GetComponentInChildren<platform::Animator>(true) : nullptr;
    ShowTransformationModel(false);
    mainController = GetComponent<Motor>();
    baseNpc = GetComponent<::BaseNPC>();
    owner = GetComponent<HitEntity>();
    dontGoThroughThings = GetComponent<::DontGoThroughThings>();
    rb = GetComponent<platform::Rigidbody>();
    bigDynamicLayer = LayerBit("Terrain");
    if (platform::BoxCollider* box = transformationCollider.get()) {
        trColSize = box->size();
        trColCenter = box->center();
        box->set_size(Vector3::zero());
        box->gameObject()->SetActive(false);
    }
    inited = true;
}

void Transformer::DeInit() {
    // A stopped routine never reaches the line that clears transformating, so it is cleared by
    // hand. Left set, it would make Transform refuse every later try.
    StopAllRoutines();
    transformating = false;
    // A car left behind by a dead robot is no longer its body.
    if (GameObject* c = car.get())
        if (auto* vehicle = c->GetComponent<Game::Vehicle::DrivableVehicle>())
            if (Game::Vehicle::VehicleStatus* status = vehicle->GetVehicleStatus()) status->Health.StopSharing();
    if (platform::BoxCollider* box = transformationCollider.get()) box->gameObject()->SetActive(false);
    ShowTransformationModel(false);
    inited = false;
}

void Transformer::Update() {
    if (isPlayer && !transformating)
        if (InputManager* input = InputManager::Instance(); input && input->GetInput<bool>(InputType::Action, false))
            Transform(nullptr, nullptr);
    // Root motion is off during a change, so the main animator does not move the body while the
    // forms are swapped.
    if (platform::Animator* a = mainAnimator.get()) a->applyRootMotion = !transformating;
}

void Transformer::FixedUpdate() {
    // Counts down by 2 a second and stops just below -1. OnCollisionEnter sets it to 1 and wants
    // it below 0, which keeps light-body sounds a little over half a second apart.
    if (hitTimer > -1.0f) hitTimer -= platform::Time::deltaTime() * 2.0f;
    // currentForm stays Robot until the end of RobotToCar's animation and stays Car throughout
    // CarToRobot's, so the box grows on the way to the car and is left alone on the way back.
    if (!transformating || currentForm != TransformerForm::Robot) return;
    platform::BoxCollider* box = transformationCollider.get();
    if (!box || !(timeToTransformation > 0.0f)) return;
    // The share of the animation already played. With timeToTransformation at 2 and 0.5 seconds
    // gone, k is 0.25 and the box has a quarter of its size along each axis, so it pushes
    // neighbours aside gradually instead of appearing at full size inside them.
    const float k = std::clamp((platform::Time::time() - transformationStartTime) / timeToTransformation, 0.0f, 1.0f);
    box->set_size(trColSize * k);
    box->set_center(trColCenter * k);
}

// Tries to change to the other form. A call during the cooldown or a running change is dropped
// silently and does not extend the cooldown, while a try that fails for lack of room does start
// it. existingCar and target matter just for the way from car to robot.
void Transformer::Transform(GameObject* existingCar, HitEntity* target) {
    const float now = platform::Time::time();
    if (now - transformationTryTime < transformationTryCD || transformating) return;
    transformationTryTime = now;
    if (currentForm == TransformerForm::Car) {
        if (EnoughSpaceForRobot()) StartRoutine(CarToRobot(existingCar, target));
    } else if (EnoughSpaceForCar()) {
        StartRoutine(RobotToCar());
    }
    // Both routines set transformating before their first wait, so it is already true here if one
    // was started. Otherwise there was no room, and the failure sound plays.
    PlayAt(transform()->position(), transformating ? TypeOfSound::TransformationMain : TypeOfSound::Fail);
}

bool Transformer::EnoughSpaceForCar() {
    if (currentForm == TransformerForm::Car) return true;
    platform::BoxCollider* box = transformationCollider.get();
    if (!box) return true;
    platform::Transform* t = box->transform();
    const Vector3 scale = t->localScale();
    // OverlapBox takes half extents: a size of 4 at scale 1 gives 2. The stored trColSize is used
    // because the collider's own size changes during a transformation.
    const Vector3 half(scale.x * trColSize.x * 0.5f, scale.y * trColSize.y * 0.5f, scale.z * trColSize.z * 0.5f);
    // Despite its name, bigDynamicLayer holds the bit of the Terrain layer. Taking it out of the
    // mask keeps the ground under the robot from counting as an obstacle.
    const int mask = SpaceCheckMask.value & ~bigDynamicLayer;
    const platform::Transform* self = transform();
    for (platform::Collider* c :
         platform::Physics::OverlapBox(t->position() + trColCenter, half, t->rotation(), mask, platform::QueryTriggerInteraction::Ignore))
        if (!Under(c, self)) return false;  // the robot's own colliders take no room from it
    return true;
}

bool Transformer::EnoughSpaceForRobot() {
    if (currentForm == TransformerForm::Robot) return true;
    // RobotToCar and SeatInCar parent the robot to its car, so the parent is the car here. Without
    // one there is nothing to measure from, and the change is allowed.
    platform::Transform* parent = transform()->parent();
    if (!parent) return true;
    // Starts near the spot where LeaveCar will put the robot, raised by 0.2 so that the ray begins
    // above the floor. All hits are gathered, since the car's own body may be the first one and
    // would hide a ceiling behind it.
    const Vector3 from = parent->position() - OffsetInOwnAxes() + Vector3::up() * 0.2f;
    for (const platform::RaycastHit& hit :
         platform::Physics::RaycastAll(from, Vector3::up(), RobotHeadRoom, SpaceCheckMask.value, platform::QueryTriggerInteraction::Ignore))
        if (!Under(hit.collider(), parent)) return false;  // the car the robot sits in is no ceiling
    return true;
}

// Turns carOffset from the robot's axes into a world vector, without scale. If the robot faces
// world +X, an offset of (0, 0, 1) becomes (1, 0, 0). The car is placed at robot plus offset and
// the robot at car minus offset, so the result depends on the robot's rotation at the time of the
// call.
Vector3 Transformer::OffsetInOwnAxes() const {
    const platform::Transform* t = transform();
    return t->right() * carOffset.x + t->up() * carOffset.y + t->forward() * carOffset.z;
}

void Transformer::ShowRobot(bool on) {
    // When the model is this very object it is left on, because switching it off would also switch
    // off this component.
    if (GameObject* m = robotModel.get(); m && m != gameObject()) m->SetActive(on);
}

void Transformer::ShowTransformationModel(bool on) {
    if (GameObject* m = transformationModel.get()) m->SetActive(on);
}

// RobotToCar passes the negated animationDirection and CarToRobot the plain one, so the two
// changes run in opposite directions. The parameter names must match the animator's exactly,
// including the spelling of the first.
void Transformer::SetTransformationAnimation(float speed, bool on) {
    platform::Animator* a = transformAnimator.get();
    if (!a) return;
    a->SetFloat("SpeedMultipler", speed);
    a->SetBool("Transformating", on);
}

void Transformer::SetNpcControllerEnabled(bool on) {
    if (::BaseNPC* npc = baseNpc.get())
        if (BaseControllerNPC* c = npc->CurrentController()) c->set_enabled(on);
}

// Goes through two waits: one for the robot to reach its pose, one for the transformation
// animation. The car is taken from the pool after the second, and currentForm changes just before
// that.
platform::Routine Transformer::RobotToCar() {
    transformating = true;
    auto* player = isPlayer ? GetComponent<::Player>() : nullptr;
    if (player) {
        if (Motor* m = mainController.get()) m->useIKLook = false;
        if (CameraManager* cm = CameraManager::Instance())
            if (CameraMode* mode = cm->GetCurrentCameraMode()) mode->SetCameraConfigMode("Default");
        player->StopSprintShake();
    }
    co_await platform::WaitForSeconds(timeToTPose);

    if (platform::Animator* a = mainAnimator.get()) a->set_enabled(false);
    transformationStartTime = platform::Time::time();
    if (platform::BoxCollider* box = transformationCollider.get()) {
        // transformating was already set during the first wait, so FixedUpdate may have sized the
        // box from an older start time. It is emptied before being switched on, so that it grows
        // from nothing.
        box->set_size(Vector3::zero());
        box->gameObject()->SetActive(true);
    }
    // Kinematic, so that gravity and collisions do not move the hidden robot during the animation.
    if (platform::Rigidbody* body = rb.get()) {
        body->set_isKinematic(true);
        body->set_velocity(Vector3::zero());
    }
    ShowRobot(false);
    ShowTransformationModel(true);
    SetTransformationAnimation(-animationDirection, true);
    co_await platform::WaitForSeconds(timeToTransformation);

    SetTransformationAnimation(-animationDirection, false);
    ShowTransformationModel(false);
    if (platform::BoxCollider* box = transformationCollider.get()) box->gameObject()->SetActive(false);
    currentForm = TransformerForm::Car;
    if (player)
        if (Motor* m = mainController.get()) m->ExitAnimEnd();

    PoolManager* pool = PoolManager::Instance();
    platform::Transform* self = transform();
    GameObject* c = carPrefab ? pool->GetFromPool(carPrefab.get(), self->position() + OffsetInOwnAxes(), self->rotation()) : nullptr;
    if (!c) {
        // Without a car form the robot stays a robot.
        platform::Debug::LogError(gameObject()->name() + ": the transformer has no car template");
        currentForm = TransformerForm::Robot;
        ShowRobot(true);
        if (platform::Animator* a = mainAnimator.get()) a->set_enabled(true);
        if (platform::Rigidbody* body = rb.get()) body->set_isKinematic(false);
        transformating = false;
        co_return;
    }
    // The car is off while it receives the robot's health, defence and faction, so whatever runs
    // when it is switched on finds them in place.
    c->SetActive(false);
    car = c;
    auto* vehicle = c->GetComponent<Game::Vehicle::DrivableVehicle>();
    if (HitEntity* me = owner.get())
        if (Game::Vehicle::VehicleStatus* status = vehicle ? vehicle->GetVehicleStatus() : nullptr) {
            // One health for both forms: a hit on the car is a hit on the robot.
            status->Health.ShareRecordOf(me->Health);
            status->Defence.Set(me->Defence);
            status->Faction = me->Faction;
        }
    c->SetActive(true);
    if (platform::Rigidbody* carBody = c->GetComponent<platform::Rigidbody>())
        carBody->set_velocity(rb ? rb->velocity() : Vector3::zero());
    self->SetParent(c->transform());

    if (player) {
        if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance(); pim && vehicle) pim->InstantEnterVehicle(vehicle, true);
        transformating = false;
        if (Motor* m = mainController.get()) m->ExitAnimStart();
    } else {
        transformating = false;
        // The car form has no use for the robot's own controller; CarToRobot and ResetToRobotForm
        // switch it on again.
        SetNpcControllerEnabled(false);
    }
}

// Takes the robot out of the car, stands it where the car was and gives the car back. The robot is
// detached before the car goes to the pool, or it would go along as its child. With no car, it
// still leaves the seat or parent but keeps its place.
void Transformer::LeaveCar(bool playerTransformerExit) {
    GameObject* c = car.get();
    platform::Transform* self = transform();
    if (isPlayer) {
        if (Motor* m = mainController.get()) m->ExitAnimStart();
        if (::DontGoThroughThings* d = dontGoThroughThings.get()) d->SetPrevPostion(self->position());
        if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) pim->InstantExitVehicle(playerTransformerExit);
    } else {
        self->SetParent(nullptr);
    }
    if (!c) return;
    platform::Transform* ct = c->transform();
    // The robot stands upright along the car's heading.
    Vector3 heading = Vector3::ProjectOnPlane(ct->forward(), Vector3::up());
    // A car standing on its nose or tail has almost no horizontal heading, and normalizing that
    // would give no usable direction, so the robot's own forward is taken instead. A car pitched
    // up by 30 degrees still gives its plain compass heading.
    if (heading.sqrMagnitude() < 1e-6f) heading = self->forward();
    self->set_rotation(Quaternion::LookRotation(heading.normalized(), Vector3::up()));
    // Comes after the rotation, because OffsetInOwnAxes reads the robot's new axes.
    self->set_position(ct->position() - OffsetInOwnAxes());
    if (auto* vehicle = c->GetComponent<Game::Vehicle::DrivableVehicle>())
        if (Game::Vehicle::VehicleStatus* status = vehicle->GetVehicleStatus()) {
            // Sharing ends first, so that Setup works on the car's own record. In the other order
            // it would write into the robot's health.
            status->Health.StopSharing();
            status->Health.Setup();
        }
    if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(c);
    car = nullptr;
}

// The arguments are held by value because the routine outlives the call that started it; target is
// not looked at until after the wait.
platform::Routine Transformer::CarToRobot(platform::Ref<GameObject> existingCar, platform::Ref<HitEntity> target) {
    transformating = true;
    if (existingCar) {
        Init(TransformerForm::Robot);
        // Init only runs once a life: the form the caller set stands.
        currentForm = TransformerForm::Car;
        car = existingCar;
    }
    if (platform::Rigidbody* body = rb.get()) body->set_isKinematic(true);
    if (isPlayer) {
        if (Motor* m = mainController.get()) m->useIKLook = false;
    } else {
        SetNpcControllerEnabled(false);
    }
    ShowRobot(false);
    ShowTransformationModel(true);
    SetTransformationAnimation(animationDirection, true);
    // The car is gone before the animation starts, so the transformation model plays on the spot
    // the car has left. LeaveCar needs the car link set above when existingCar is given.
    LeaveCar(true);
    if (DebugLog) platform::Debug::Log("Начал проигрывать трансформацию");
    co_await platform::WaitForSeconds(timeToTransformation);

    if (DebugLog) platform::Debug::Log("Закончил проигрывать трансформацию");
    SetTransformationAnimation(animationDirection, false);
    ShowRobot(true);
    ShowTransformationModel(false);
    if (platform::Animator* a = mainAnimator.get()) a->set_enabled(true);
    // Changed after the wait, so until now the robot still counts as a car and a running change
    // cannot be mistaken for a finished one.
    currentForm = TransformerForm::Robot;
    if (platform::Rigidbody* body = rb.get()) body->set_isKinematic(false);
    if (isPlayer) {
        if (Motor* m = mainController.get()) {
            m->useIKLook = true;
            m->ExitAnimEnd();
        }
    } else {
        SetNpcControllerEnabled(true);
        if (::BaseNPC* npc = baseNpc.get(); npc && target) {
            BaseControllerNPC* controller = nullptr;
            // ChangeController hands back the new controller through its second argument. If that
            // is not a SmartHumanoidController the cast gives null, and the robot stands there
            // without being set on target.
            npc->ChangeController(::BaseNPC::NPCControllerType::Smart, controller);
            if (auto* smart = dynamic_cast<SmartHumanoidController*>(controller)) {
                smart->AddTarget(target.get(), false);
                smart->InitBackToDummyLogic();
            }
        }
    }
    transformating = false;
}

// Returns to the robot form in one call, with no cooldown, room check, animation or wait. LeaveCar
// gets false here, where CarToRobot passes true.
void Transformer::ResetToRobotForm() {
    LeaveCar(false);
    if (platform::Animator* a = mainAnimator.get()) a->set_enabled(true);
    currentForm = TransformerForm::Robot;
    ShowRobot(true);
    if (isPlayer) {
        if (Motor* m = mainController.get()) m->ExitAnimEnd();
    } else {
        SetNpcControllerEnabled(true);
    }
}

// Puts the robot into car form inside a vehicle that already exists. An object without a
// DrivableVehicle is refused before anything is changed.
void Transformer::SeatInCar(GameObject* existingCar) {
    auto* vehicle = existingCar ? existingCar->GetComponent<Game::Vehicle::DrivableVehicle>() : nullptr;
    if (!vehicle) return;
    Init(TransformerForm::Car);
    // Ends a change that may be halfway through; its routine would otherwise go on and swap models
    // and forms over the state set below.
    StopAllRoutines();
    transformating = false;
    // Init sets the form just on its first run, so it is set again for a robot that was
    // initialised before.
    currentForm = TransformerForm::Car;
    ShowRobot(false);
    ShowTransformationModel(false);
    if (platform::Animator* a = mainAnimator.get()) a->set_enabled(false);
    if (platform::Rigidbody* body = rb.get()) {
        body->set_isKinematic(true);
        body->set_velocity(Vector3::zero());
    }
    car = existingCar;
    if (HitEntity* me = owner.get())
        if (Game::Vehicle::VehicleStatus* status = vehicle->GetVehicleStatus()) {
            // As in RobotToCar, health is shared as one record, while defence and faction are set
            // from the robot's values at this moment.
            status->Health.ShareRecordOf(me->Health);
            status->Defence.Set(me->Defence);
            status->Faction = me->Faction;
        }
    platform::Transform* self = transform();
    self->set_position(existingCar->transform()->position() - OffsetInOwnAxes());
    self->set_rotation(existingCar->transform()->rotation());
    self->SetParent(existingCar->transform());
    if (isPlayer) {
        // The hero got into this car a moment ago and the log named it then.
        if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) pim->InstantEnterVehicle(vehicle, true, false);
        if (Motor* m = mainController.get()) m->ExitAnimStart();
    } else {
        SetNpcControllerEnabled(false);
    }
}

void Transformer::OnCollisionEnter(const platform::Collision& collision) {
    if (collision.contactCount() == 0 || !collision.collider()) return;
    // Looked up on the first collision and kept for all instances, so the names are not searched
    // on each hit.
    static const int terrain = platform::LayerNames::NameToLayer("Terrain");
    static const int character = platform::LayerNames::NameToLayer("Character");
    static const int smallDynamic = platform::LayerNames::NameToLayer("SmallDynamic");
    const int layer = collision.gameObject() ? collision.gameObject()->layer() : -1;
    if (layer == terrain) return;
    // The part of the speed that goes straight into the surface, so a scrape along a wall counts
    // for little. A relative velocity of (3, 0, 4) against a normal of (0, 0, -1) gives 4, not 5.
    // Just the first contact is used.
    const float x = std::fabs(Vector3::Dot(collision.relativeVelocity(), collision.GetContact(0).normal()));
    const Vector3 at = collision.GetContact(0).point();
    if (x > relativeSpeedForHitSmallDynamic && layer == character) {
        PlayAt(at, TypeOfSound::CarHitHuman);
        return;
    }
    if (layer != smallDynamic || !(x > relativeSpeedForHitSmallDynamic)) return;
    platform::Rigidbody* other = collision.rigidbody();
    // Something without a rigidbody sounds normal or strong by speed, and a speed equal to
    // relativeSpeedForStrongHit counts as strong. Bodies lighter than 5 share the sound for
    // hitting a person, limited by hitTimer; heavier ones make no sound here.
    if (!other) {
        PlayAt(at, x < relativeSpeedForStrongHit ? TypeOfSound::CarHit : TypeOfSound::StrongCarHit);
    } else if (other->mass() < 5.0f && hitTimer < 0.0f) {
        hitTimer = 1.0f;
        PlayAt(at, TypeOfSound::CarHitHuman);
    }
}

// Lists the same fields as the copy constructor. A new setting has to be added in both places, or
// it will be missing from the description or from copies.
void Transformer::Describe() {
    platform::TypeBuilder<Transformer>("Transformer")
        .Base<platform::GameBehaviour>()
        .Field("DebugLog", &Transformer::DebugLog)
        .Field("currentForm", &Transformer::currentForm)
        .Field("robotModel", &Transformer::robotModel)
        .Field("transformationModel", &Transformer::transformationModel)
        .Field("timeToTPose", &Transformer::timeToTPose)
        .Field("timeToTransformation", &Transformer::timeToTransformation)
        .Field("carPrefab", &Transformer::carPrefab)
        .Field("carOffset", &Transformer::carOffset)
        .Field("transformationCollider", &Transformer::transformationCollider)
        .Field("isPlayer", &Transformer::isPlayer)
        .Field("animationDirection", &Transformer::animationDirection)
        .Field("SpaceCheckMask", &Transformer::SpaceCheckMask)
        .Field("transformationTryCD", &Transformer::transformationTryCD);
}

// ---- The traffic car's robot ----

void CarTransformer::Start() {
    HitEntity* robot = NPCRobotPrefab ? NPCRobotPrefab->GetComponent<HumanoidStatusNPC>() : nullptr;
    auto* vehicle = GetComponent<Game::Vehicle::DrivableVehicle>();
    Game::Vehicle::VehicleStatus* status = vehicle ? vehicle->GetVehicleStatus() : nullptr;
    // If the robot prefab, its status or the vehicle's status is absent, the car keeps the values
    // it has.
    if (!robot || !status) return;
    // The robot template's values, not its record: a record shared with the template would carry
    // one car's damage into every other transformer car and into the robots made later.
    status->Health.StopSharing();
    // Max is passed for both arguments, so the template's current health plays no part in the
    // car's.
    status->Health.Setup(robot->Health.Max, robot->Health.Max);
    status->Defence.Set(robot->Defence);
    status->ExperienceForAKill = robot->ExperienceForAKill;
}

void CarTransformer::Describe() {
    platform::TypeBuilder<CarTransformer>("CarTransformer")
        .Base<platform::GameBehaviour>()
        .Field("NPCRobotPrefab", &CarTransformer::NPCRobotPrefab);
}
