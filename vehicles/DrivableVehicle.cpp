#include "vehicles/DrivableVehicle.h"

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "foundation/GameManager.h"
#include "foundation/PointSoundManager.h"
#include "foundation/SectorManager.h"
#include "missions/GameEventManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/scene/SceneLinks.h"
#include "platform/nav/NavigationObstacle.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/WaterSensor.h"
#include "npc/DriverStatus.h"
#include "vehicles/DummyDriver.h"
#include "vehicles/VehicleController.h"
#include "vehicles/VehicleSource.h"
#include "vehicles/VehicleStatus.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;
using Game::GlobalComponent::TypeOfSound;

namespace Game::Vehicle {

DrivableVehicle::Layers DrivableVehicle::layers_;

namespace {
// Whether `text` holds `word` (lower case) in any case, without a lowered copy.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(text[at + k])) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}


// The one delegate tag of the controller's return listener on a body.
const char kControllerReturnTag = 0;

void PlayAt(const Vector3& point, TypeOfSound type) {
    if (PointSoundManager* sounds = PointSoundManager::Instance()) sounds->PlaySoundAtPoint(point, type);
}

Game::GlobalComponent::Qwest::IEvent* Events() {
    Game::GlobalComponent::Qwest::GameEventManager* hub = Game::GlobalComponent::Qwest::GameEventManager::Instance();
    return hub ? &hub->Event : nullptr;
}

}  // namespace

DrivableVehicle::DrivableVehicle() = default;

// What a template copy takes: the designer's data and the points (retargeted by the copy); the caches,
// the controller and the sector check are the copy's own.
DrivableVehicle::DrivableVehicle(const DrivableVehicle& o)
    : GameBehaviour(o),
      CanNotDestroyOutOfActiveSector(o.CanNotDestroyOutOfActiveSector),
      DoWatchAdToPlay(o.DoWatchAdToPlay),
      particles(o.particles),
      playNearSound(o.playNearSound),
      VehicleSubstrateColider(o.VehicleSubstrateColider),
      Wheels(o.Wheels),
      VehicleControllerPrefab(o.VehicleControllerPrefab),
      VehicleSpecificPrefab(o.VehicleSpecificPrefab),
      SoundsPrefab(o.SoundsPrefab),
      SimpleModel(o.SimpleModel),
      BodyRenderers(o.BodyRenderers),
      BodyMaterials(o.BodyMaterials),
      Tuning(o.Tuning),
      OnGround(o.OnGround),
      Acceleration(o.Acceleration),
      MaxSpeed(o.MaxSpeed),
      DamagePerSpeed(o.DamagePerSpeed),
      SpeedForImpact(o.SpeedForImpact),
      DamagingFromCollision(o.DamagingFromCollision),
      VehiclePoints(o.VehiclePoints),
      WaterSensor(o.WaterSensor),
      MaxAcceptableWaterHigh(o.MaxAcceptableWaterHigh),
      ToSitPositionLerpTic(o.ToSitPositionLerpTic),
      ExitRightMinDistance(o.ExitRightMinDistance),
      ExitLeftMinDistance(o.ExitLeftMinDistance),
      ExitUpMinDistance(o.ExitUpMinDistance) {}

DrivableVehicle::~DrivableVehicle() = default;

void DrivableVehicle::LookUpLayers() {
    auto look = [](int& n, const char* name) {
        if (n == 0) n = platform::LayerNames::NameToLayer(name);
    };
    look(layers_.character, "Character");
    look(layers_.smallDynamic, "SmallDynamic");
    look(layers_.terrain, "Terrain");
    look(layers_.complexStatic, "ComplexStaticObject");
    look(layers_.simpleStatic, "SimpleStaticObject");
    look(layers_.bigDynamic, "BigDynamic");
    look(layers_.defaultLayer, "Default");
}

platform::Rigidbody* DrivableVehicle::MainRigidbody() {
    if (!mainRigidbody) mainRigidbody = GetComponent<platform::Rigidbody>();
    return mainRigidbody.get();
}

VehicleStatus* DrivableVehicle::GetVehicleStatus() {
    if (!vehStatus) vehStatus = GetComponentInChildren<VehicleStatus>();
    return vehStatus.get();
}

bool DrivableVehicle::DriverIsVulnerable() {
    VehicleStatus* s = GetVehicleStatus();
    return !(s && s->IsArmored);
}

std::shared_ptr<platform::Material> DrivableVehicle::GetBodyMaterial() const {
    if (bodyMaterialIndex < 0 || static_cast<size_t>(bodyMaterialIndex) >= BodyMaterials.size()) return nullptr;
    return BodyMaterials[static_cast<size_t>(bodyMaterialIndex)];
}

float DrivableVehicle::Speed() {
    platform::Rigidbody* rb = MainRigidbody();
    if (!rb) return 0.0f;
    return Vector3::Dot(rb->velocity(), transform()->forward()) * 3.6f;
}

// ---- Creation and the pool ----

void DrivableVehicle::Awake() { CreationSetup(); }

void DrivableVehicle::CreationSetup() {
    LookUpLayers();
    AnimateGetInOut = true;
    vehicleSource = GetComponentInChildren<VehicleSource>(true);
    if (VehicleSource* source = vehicleSource.get()) {
        source->owner = this;
        boxSource = source->SourceCollider();
    }
    verySlowUpdateProc = std::make_unique<SlowUpdateProc>([this] { CheckSector(); }, 10.0f);
    isTransformer = false;
    // The transformer's car form carries its "CarTransformer" (known by name: it comes with the transformer).
    for (platform::Component* c : gameObject()->GetComponents<platform::Component>())
        if (const platform::TypeInfo* t = platform::TypeRegistry::OfObject(*c); t && t->FullName() == std::string("CarTransformer")) isTransformer = true;
    if (DoWatchAdToPlay)
        if (platform::Rigidbody* rb = MainRigidbody()) rb->set_isKinematic(true);
}

void DrivableVehicle::Init() {
    const size_t paints = BodyMaterials.size();
    bodyMaterialIndex = paints > 0 ? platform::Random::Range(0, static_cast<int>(paints)) : 0;
    if (!VehicleControllerPrefab)
        throw platform::Exception(gameObject()->name() + " DrivableVehicle is missing VehicleControllerPrefab");
    if (VehicleStatus* status = GetVehicleStatus()) status->Initialization(true);
    ApplyCenterOfMass(VehiclePoints.CenterOfMass.get());
    ChangeBodyColor(BodyRenderers);
    if (!WaterSensor) WaterSensor = GetComponentInChildren<::WaterSensor>(true);
    if (::WaterSensor* sensor = WaterSensor.get()) sensor->Init();
}

void DrivableVehicle::DeInit() {
    AnimateGetInOut = true;
    if (VehicleController* c = controller.get()) {
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(c->gameObject());
        controller = nullptr;
    }
    RemoveObstacle();
    if (::WaterSensor* sensor = WaterSensor.get()) sensor->Reset();
}

void DrivableVehicle::OnEnable() {
    StopVehicle();
    StartRoutine(CheckingIsOnWater());
}

platform::Routine DrivableVehicle::CheckingIsOnWater() {
    for (;;) {
        CheckDeepWater();
        co_await platform::WaitForSeconds(0.5f);
    }
}

void DrivableVehicle::CheckDeepWater() {
    Transform* t = transform();
    DeepInWater = waterDepth > t->position().y + t->up().y * MaxAcceptableWaterHigh;
}

// ---- Who sits in it ----

bool DrivableVehicle::IsAbleToEnter() {
    platform::Rigidbody* rb = MainRigidbody();
    const float speed = rb ? rb->velocity().magnitude() : 0.0f;
    return speed < MaxSpeedToEnter && !isTransformer;
}

bool DrivableVehicle::PointOnTheLeft(const Vector3& point) {
    platform::Rigidbody* rb = MainRigidbody();
    Transform* t = rb ? rb->transform() : transform();
    const Vector3 right = t->position() + t->right();
    const Vector3 left = t->position() - t->right();
    return (point - right).sqrMagnitude() < (point - left).sqrMagnitude();
}

Vector3 DrivableVehicle::GetExitPosition(bool toLeft) {
    const auto& points = VehiclePoints.EnterFromPositions;
    const size_t i = toLeft ? 1 : 0;
    if (i < points.size() && points[i]) return points[i]->position();
    return transform()->position();
}

void DrivableVehicle::ResetDriver() {
    CurrentDriver = nullptr;
    if (VehicleStatus* s = GetVehicleStatus()) s->Faction = ::Faction::NoneFaction;
}

void DrivableVehicle::SetSubstrate(bool on) {
    GameObject* substrate = VehicleSubstrateColider.get();
    GameObject* wheels = Wheels.get();
    if (!substrate || !wheels) return;
    substrate->SetActive(on);
    wheels->SetActive(!on);
}

void DrivableVehicle::Drive(::Player* driver) {
    if (!VehicleControllerPrefab || controller) return;
    SetSubstrate(false);
    if (!vehStatus) {
        if (VehicleStatus* s = GetVehicleStatus()) s->Initialization(true);
    }
    if (VehicleStatus* s = vehStatus.get()) {
        s->SetCameraIgnoreCollision();
        s->Faction = driver ? driver->Faction : ::Faction::NoneFaction;
    }
    if (platform::Rigidbody* rb = MainRigidbody()) rb->set_velocity(Vector3::zero());
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (!pool) return;
    GameObject* copy = pool->GetFromPool(VehicleControllerPrefab.get());
    VehicleController* c = copy ? copy->GetComponent<VehicleController>() : nullptr;
    if (!c) return;
    controller = c;
    pool->AddBeforeReturnEvent(copy, PoolEventProcessor::PoolEvent::WithTarget(this, &kControllerReturnTag,
                                                                                [self = platform::Ref<DrivableVehicle>(this)](GameObject* g) {
                                                                                    if (DrivableVehicle* v = self.get()) v->OnControllerReturn(g);
                                                                                }));
    copy->transform()->SetParent(transform());
    copy->transform()->set_localPosition(Vector3::zero());
    copy->transform()->set_localRotation(Quaternion::identity());
    c->Init(this);
    if (GameObject* simple = SimpleModel.get()) simple->SetActive(false);
    // The traffic AI stops owning the car: its driver goes back to the pool.
    for (Transform* child : transform()->children())
        if (child->gameObject()->name() == "TrafficDriver") pool->ReturnToPool(child->gameObject());
    if (Game::GlobalComponent::Qwest::IEvent* e = Events()) e->GetIntoVehicleEvent(this);
    AnimateGetInOut = true;
}

void DrivableVehicle::OnControllerReturn(GameObject*) {
    if (GameObject* simple = SimpleModel.get()) simple->SetActive(true);
}

void DrivableVehicle::GetOut() {
    CurrentDriver = nullptr;
    if (VehicleController* c = controller.get()) {
        oldController = c;
        controller = nullptr;
        platform::Ref<DrivableVehicle> self(this);
        c->DeInit([self] {
            if (DrivableVehicle* v = self.get()) v->FinishGetOut();
        });
    }
    if (VehicleStatus* s = GetVehicleStatus()) {
        s->RemoveCameraIgnoreCollision();
        s->Faction = ::Faction::NoneFaction;
    }
}

void DrivableVehicle::FinishGetOut() {
    SetSubstrate(true);
    if (VehicleController* old = oldController.get())
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(old->gameObject());
    oldController = nullptr;
    if (Game::GlobalComponent::Qwest::IEvent* e = Events()) e->GetOutVehicleEvent(this);
}

// ---- Obstacle, stop, removal ----

bool DrivableVehicle::AddObstacle() {
    if (obstacle_) return false;
    auto* o = gameObject()->AddComponent<platform::NavigationObstacle>();
    o->set_shape(platform::NavigationObstacle::Shape::Box);
    if (platform::BoxCollider* box = boxSource.get()) {
        // The marker box's size and centre, in the body's own frame.
        Transform* bt = box->transform();
        o->set_center(transform()->InverseTransformPoint(bt->TransformPoint(box->center())));
        o->set_size(Vector3::Scale(box->size(), bt->lossyScale()));
    }
    o->set_carveOnlyStationary(false);
    obstacle_ = o;
    return true;
}

void DrivableVehicle::RemoveObstacle() {
    if (platform::Component* o = obstacle_.get()) platform::Object::Destroy(o);
    obstacle_ = nullptr;
}

void DrivableVehicle::StopVehicle() {
    // Run as every pooled car is taken: the wheel list goes in a kept buffer.
    static thread_local std::vector<platform::WheelCollider*> wheels;
    wheels.clear();
    gameObject()->GetComponentsInChildren<platform::WheelCollider>(wheels, true);
    for (platform::WheelCollider* w : wheels) w->set_brakeTorque(BrakeTorqueOnStart);
    wheels.clear();
}

void DrivableVehicle::DestroyVehicle() {
    // Traffic cars are handed to their driver's own removal once traffic drives them.
    PoolManager* pool = PoolManager::InstanceOrNull();
    if (pool && pool->ReturnToPool(gameObject())) return;
    if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Shouldn't happen: Vehicle Destroy on DrivableVehicle");
    platform::Object::Destroy(gameObject());
}

void DrivableVehicle::CheckSector() {
    if (CanNotDestroyOutOfActiveSector) return;
    SectorManager* sectors = SectorManager::InstanceOrNull();
    if (sectors && !sectors->IsInActiveSector(transform()->position())) DestroyVehicle();
}

// ---- Centre of mass, inertia, paint ----

void DrivableVehicle::ApplyCenterOfMass(Transform* point) {
    platform::Rigidbody* rb = MainRigidbody();
    if (rb && point) rb->set_centerOfMass(Vector3::Scale(point->localPosition(), transform()->localScale()));
    CalculateInertiaTensor();
}

void DrivableVehicle::CalculateInertiaTensor() {
    platform::Rigidbody* rb = MainRigidbody();
    if (!rb) return;
    const Quaternion saved = rb->rotation();
    rb->set_rotation(Quaternion::identity());
    Vector3 size = Vector3::one();
    if (VehicleStatus* s = GetVehicleStatus())
        if (auto* c = s->GetComponent<platform::Collider>()) size = c->bounds().size();
    const float a = size.x, b = size.y, c = size.z;
    rb->set_inertiaTensorRotation(Quaternion::identity());
    rb->set_inertiaTensor(Vector3(b * b + c * c, a * a + c * c, a * a + b * b) * (rb->mass() * MagicConstant));
    rb->set_angularVelocity(Vector3::zero());
    rb->set_rotation(saved);
}

void DrivableVehicle::ChangeBodyColor(const std::vector<platform::Ref<platform::Renderer>>& renderers) {
    if (!Tuning) return;
    // Nothing to paint with: an empty list would index out of range.
    std::shared_ptr<platform::Material> paint = GetBodyMaterial();
    if (!paint) return;
    // Every traffic car is painted as it is taken from its pool: the list is edited in a kept buffer.
    static thread_local std::vector<std::shared_ptr<platform::Material>> materials;
    for (const auto& ref : renderers) {
        platform::Renderer* r = ref.get();
        if (!r) continue;
        const std::vector<std::shared_ptr<platform::Material>>& current = r->sharedMaterials();
        int last = -1;
        for (size_t i = 0; i < current.size(); ++i)
            if (current[i] && ContainsIgnoringCase(current[i]->name, "#colored")) last = static_cast<int>(i);
        if (last < 0) continue;
        materials = current;
        materials[static_cast<size_t>(last)] = paint;
        r->set_sharedMaterials(materials);
    }
    materials.clear();
}

// ---- The exit test ----

bool DrivableVehicle::IsDoorBlockedOffset(platform::LayerMask mask, Transform*, Vector3& offset, bool horizontalCheckOnly) {
    Transform* t = transform();
    const float height = VehicleSpecificPrefab ? VehicleSpecificPrefab->MaxHeight : 0.0f;
    const Vector3 o = t->position() + t->up() * (height * 0.5f);
    const Vector3 right = t->right();
    bool blocked = platform::Physics::Raycast(o, -right, ExitLeftMinDistance, mask.value);
    // Only the player's exit looks down from his capsule; the side check alone needs no player.
    if (!blocked && !horizontalCheckOnly) {
        ::Player* p = PlayerInteractionsManager::Player();
        auto* capsule = p ? p->GetComponent<platform::CapsuleCollider>() : nullptr;
        if (capsule) {
            Transform* pt = p->transform();
            const Vector3 top = pt->position() + capsule->center() + pt->up() * (capsule->height() * 0.5f);
            blocked = platform::Physics::Raycast(top, -pt->up(), 0.8f * capsule->height(), mask.value);
        }
    }
    if (!blocked) {
        offset = -right * ExitLeftMinDistance;
        return false;
    }
    if (platform::Physics::Raycast(o, right, ExitRightMinDistance, mask.value)) offset = Vector3::up() * ExitUpMinDistance;
    else offset = right * ExitRightMinDistance;
    return true;
}

// ---- The physics step ----

void DrivableVehicle::FixedUpdate() { BodyStep(); }

void DrivableVehicle::BodyStep() {
    if (verySlowUpdateProc) verySlowUpdateProc->ProceedOnFixedUpdate();
    if (!gameObject()->activeInHierarchy()) return;  // the sector check may have put it away
    const float dt = platform::Time::deltaTime();
    if (hitTimer > -1.0f) hitTimer -= 2.0f * dt;
    ::WaterSensor* sensor = WaterSensor.get();
    waterDepth = sensor ? sensor->CurrWaterSurfaceHeight() : ::WaterSensor::defaultSurfaceHeight;
    if (sensor && sensor->InWater() && DeepInWater && CurrentDriver) {
        CurrentDriver->Drowning(waterDepth, 1.0f);
        if (Game::GlobalComponent::Qwest::IEvent* e = Events()) e->VehicleDrawingEvent(this);
    }
    // A seated AI driver drowns at once.
    if (DeepInWater && DummyDriver) {
        DummyDriver->DropRagdoll(nullptr, Vector3::zero(), false, true, waterDepth);
        CurrentDriver = nullptr;
        if (VehicleStatus* status = GetVehicleStatus()) status->Faction = ::Faction::NoneFaction;
    }
    CheckLocationOnGround();
}

void DrivableVehicle::SetDummyDriver(Game::Vehicle::DummyDriver* driver) {
    if (!driver) return;
    DummyDriver = driver;
    CurrentDriver = driver->DriverStatus.get();
    platform::Ref<DrivableVehicle> self(this);
    if (PoolManager* pools = PoolManager::InstanceOrNull())
        pools->AddBeforeReturnEvent(driver->gameObject(), [self](platform::GameObject*) {
            if (!self) return;
            self->DummyDriver = nullptr;
            PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
            if (pim && pim->LastDrivableVehicle.get() == self.get()) return;
            self->CurrentDriver = nullptr;
            if (VehicleStatus* status = self->GetVehicleStatus()) status->Faction = ::Faction::NoneFaction;
        });
}

// ---- Contacts ----

void DrivableVehicle::OnCollisionEnter(const platform::Collision& collision) { CollisionHandler(collision); }

void DrivableVehicle::CollisionHandler(const platform::Collision& collision) {
    ImpactEffects(collision);
    if (collision.contactCount() == 0) return;
    const platform::ContactPoint first = collision.GetContact(0);
    const float s = Vector3::Dot(collision.relativeVelocity(), first.normal());
    if (std::fabs(s) < SpeedForImpact) return;
    GameObject* other = collision.gameObject();
    const int layer = other ? other->layer() : -1;
    HitEntity* driver = CurrentDriver.get();
    if (layer == bigDynamicLayerNumber() && other) {
        VehicleStatus* status = other->GetComponentInChildren<VehicleStatus>();
        if (!status) status = other->GetComponentInParent<VehicleStatus>();
        if (status) {
            const Vector3 dir = (first.point() - transform()->position()).normalized();
            status->OnHit(DamageType::Collision, driver, s * DamagePerSpeed, first.point(), dir, 0.0f);
        }
    }
    if (DamagingFromCollision &&
        (layer == complexStaticObjectLayerNumber() || layer == staticObjectLayerNumber() || layer == terrainLayerNumber())) {
        if (VehicleStatus* mine = GetVehicleStatus())
            mine->OnHit(DamageType::Collision, driver, s * DamagePerSpeed, first.point(), first.normal().normalized(), 0.0f);
    }
    OnCollisionSpecific(collision);
}

void DrivableVehicle::ImpactEffects(const platform::Collision& collision) {
    GameObject* other = collision.gameObject();
    if (collision.contactCount() == 0 || !other) return;
    const int layer = other->layer();
    if (layer == terrainLayerNumber()) return;
    const platform::ContactPoint first = collision.GetContact(0);
    const float x = std::fabs(Vector3::Dot(collision.relativeVelocity(), first.normal()));
    const Vector3 at = first.point();
    const bool strong = x >= relativeSpeedForStrongHit;
    auto sparks = [&] {
        if (VehicleController* c = controller.get()) c->Particles(collision);
    };
    if (layer == chatacterLayerNumber()) {
        if (x > 7.0f) {
            ::Player* p = PlayerInteractionsManager::Player();
            const bool transformerHit = other->tag() == "Player" && p && p->IsTransformer;
            PlayAt(at, transformerHit ? TypeOfSound::CarHitCar : TypeOfSound::CarHitHuman);
        }
        return;
    }
    if (layer == staticObjectLayerNumber() || layer == complexStaticObjectLayerNumber()) {
        PlayAt(at, strong ? TypeOfSound::StrongCarHit : TypeOfSound::CarHit);
        sparks();
        return;
    }
    if ((layer == bigDynamicLayerNumber() && x > 7.0f) || layer == defaultLayerNumber()) {
        PlayAt(at, strong ? TypeOfSound::StrongCarHit : TypeOfSound::CarHitCar);
        sparks();
        return;
    }
    if (layer == smallDynamicLayerNumber() && x > 2.0f) {
        platform::Rigidbody* body = collision.rigidbody();
        if (!body) {
            PlayAt(at, strong ? TypeOfSound::StrongCarHit : TypeOfSound::CarHit);
            sparks();
        } else if (body->mass() < 5.0f && hitTimer < 0.0f) {
            hitTimer = 1.0f;
            PlayAt(at, TypeOfSound::CarHitHuman);
        }
    }
}

platform::TypeInfo& DescribeType(platform::TypeTag<DrivableVehicle::VehiclePointsContainer>) {
    using P = DrivableVehicle::VehiclePointsContainer;
    return platform::TypeBuilder<P>("Game.Vehicle.DrivableVehicle+VehiclePointsContainer")
        .Field("CenterOfMass", &P::CenterOfMass)
        .Field("DriverPosition", &P::DriverPosition)
        .Field("TrafficDriverPosition", &P::TrafficDriverPosition)
        .Field("EnterFromPositions", &P::EnterFromPositions)
        .Field("JumpOutPosition", &P::JumpOutPosition)
        .Field("leftHandIkPoint", &P::leftHandIkPoint)
        .Field("rightHandIkPoint", &P::rightHandIkPoint)
        .Field("doorPivot", &P::doorPivot)
        .Info();
}

}  // namespace Game::Vehicle
