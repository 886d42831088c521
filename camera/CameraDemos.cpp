/*
 * Builds a playable test scene for the camera framework in code and runs it. Build creates the
 * arena, bakes its navigation mesh, then adds the player with its camera rig, the UI, a trigger
 * zone and the enemy spawner, an order in which later parts rely on earlier ones. At run time the
 * parts find each other through registered instances such as HealthBar, RTSProjector and
 * CameraManager. DemoMain's windows switch camera mode, input preset, touch layout and cursor
 * together, and the player movement reads the current mode on each physics step. CameraEvent
 * changes camera settings while something is in its zone and can put them back.
 */
#include "camera/CameraDemos.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraInstance.h"
#include "camera/CameraManager.h"
#include "camera/CameraRig.h"
#include "camera/CameraMode.h"
#include "camera/Config.h"
#include "camera/CursorLocking.h"
#include "camera/EffectManager.h"
#include "camera/EnemyAI.h"
#include "camera/FrameworkCameraModes.h"
#include "camera/FrameworkInputs.h"
#include "camera/InputManager.h"
#include "camera/MobileControls.h"
#include "platform/core/Log.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/anim/RigBody.h"
#include "platform/input/Input.h"
#include "platform/nav/Navigation.h"
#include "platform/render/Light.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"
#include "platform/math/Maths.h"
#include "platform/math/Random.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/DevGui.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Projector.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "npc/FactionsManager.h"
#include "player/AnimationController.h"
#include "player/EntityManager.h"
#include "player/Human.h"

using platform::Color;
using platform::GameObject;
using platform::Quaternion;
using platform::RectTransform;
using platform::Time;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

namespace {

// Anchors and pivot all sit at the lower left, so pos is the rectangle's lower left corner in
// pixels, measured from that corner of the parent, and size is its plain width and height.
RectTransform* UiRect(Transform* parent, const std::string& name, const Vector2& pos, const Vector2& size) {
    GameObject* go = GameObject::Create(name);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetParent(parent, false);
    rt->set_anchorMin(Vector2(0.0f, 0.0f));
    rt->set_anchorMax(Vector2(0.0f, 0.0f));
    rt->set_pivot(Vector2(0.0f, 0.0f));
    rt->set_anchoredPosition(pos);
    rt->set_sizeDelta(size);
    return rt;
}

// An overlay canvas of its own under `owner` (world units are pixels).
Transform* OwnCanvas(GameObject* owner, int order) {
    GameObject* go = GameObject::Create("Canvas");
    go->transform()->SetParent(owner->transform(), false);
    // The order settles which canvas lies on top: the health bar uses 20 and the kill counts 21.
    go->AddComponent<platform::Canvas>()->sortingOrder = order;
    return go->transform();
}

platform::Text* Label(RectTransform* on, const std::string& text, int size, platform::TextAnchor anchor) {
    auto* t = on->gameObject()->AddComponent<platform::Text>();
    t->set_text(text);
    t->fontSize = size;
    t->alignment = anchor;
    // Text must not catch the pointer, or it would take clicks meant for what lies beneath it.
    t->raycastTarget = false;
    return t;
}

// At least 1, so that a screen reporting no size still gives a usable number; the same holds for
// the height.
float ScreenW() { return static_cast<float>(std::max(1, platform::Screen::width())); }
float ScreenH() { return static_cast<float>(std::max(1, platform::Screen::height())); }

// Drops the height, so that a camera looking down still gives a direction along the ground.
Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

}  // namespace

// ---- health bar ----

platform::Ref<HealthBar> HealthBar::instance;

// Null until a health bar has woken and again after it is destroyed, so callers test the result.
HealthBar* HealthBar::Instance() { return instance.get(); }

void HealthBar::Awake() {
    instance = this;
    Transform* canvas = OwnCanvas(gameObject(), 20);
    // The empty bar is created before the full one, so the full one is drawn over it. Both start
    // at the complete 200 pixels, and LateUpdate shortens the full one.
    empty_ = UiRect(canvas, "Empty", Vector2::zero(), Vector2(50.0f, 200.0f));
    full_ = UiRect(canvas, "Full", Vector2::zero(), Vector2(50.0f, 200.0f));
    auto* e = empty_->gameObject()->AddComponent<platform::Image>();
    auto* f = full_->gameObject()->AddComponent<platform::Image>();
    // Neither picture takes the pointer. Where no sprite was assigned, a flat colour stands in for
    // it below.
    e->raycastTarget = f->raycastTarget = false;
    if (HealthBarEmpty) e->set_sprite(HealthBarEmpty);
    else e->set_color(Color(0.1f, 0.1f, 0.1f, 0.6f));
    if (HealthBarFull) f->set_sprite(HealthBarFull);
    else f->set_color(Color(0.85f, 0.15f, 0.12f, 0.9f));
}

void HealthBar::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

// Turns health from 0 to 100 into 0 to 200 pixels, less a small extra cut that grows as health
// falls. At 50 the cut is 100 + 2.5, leaving 97.5. At 100 it is 0, and at 0 the whole bar is cut
// without the extra.
float HealthBar::FullHeight() const {
    float cut = 200.0f - (health / 100.0f) * 200.0f;
    if (health > 0.1f) cut += std::clamp(1.0f - health / 100.0f, 0.0f, 1.0f) * 5.0f;
    return std::clamp(200.0f - cut, 0.0f, 200.0f);
}

void HealthBar::LateUpdate() {
    if (!empty_ || !full_) return;
    // The bar's top left corner at the screen fractions (from the top), growing down.
    const Vector2 top(PosX * ScreenW(), ScreenH() - PosY * ScreenH());
    // Positions name the lower left corner, hence the 200 taken off: on a screen 1000 high with
    // PosY 0.1 the top is at 900 and the bottom at 700. Both bars share that bottom edge, so the
    // full one sinks from the top as health falls.
    empty_->set_anchoredPosition(Vector2(top.x, top.y - 200.0f));
    full_->set_anchoredPosition(Vector2(top.x, top.y - 200.0f));
    full_->set_sizeDelta(Vector2(50.0f, FullHeight()));
}

// ---- ground marker ----

platform::Ref<RTSProjector> RTSProjector::instance;

RTSProjector* RTSProjector::Instance() { return instance.get(); }

void RTSProjector::Awake() {
    instance = this;
    // A projector assigned beforehand is kept; otherwise the one on the same object is used, so
    // that has to be added before this component wakes.
    if (!projector) projector = GetComponent<platform::Projector>();
    if (projector) projector->fieldOfView = FovMax;
}

void RTSProjector::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

// Places the marker and starts its pulse from the beginning. AIController calls this on each
// update while it has an enemy, which keeps the timeout from running out.
void RTSProjector::Project(const Vector3& position, const Color& colour) {
    platform::Projector* p = projector.get();
    if (!p) return;
    if (p->material) p->material->SetColor("_Color", colour);
    p->set_enabled(true);
    p->fieldOfView = FovMax;
    timeout = AnimTimeout;
    transform()->set_position(position + Vector3::up() * Distance);
    // Looking straight down needs an up vector that is not parallel to the view, so forward is
    // given explicitly.
    transform()->set_rotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
}

void RTSProjector::Update() {
    platform::Projector* p = projector.get();
    timeout -= Time::deltaTime();
    if (!p) return;
    // The test of AnimTimeout guards the division below. Once the time is up the marker rests at
    // its widest and stays enabled until Disable is called.
    if (timeout > 0.0f && AnimTimeout > 0.0f) {
        // Runs from 1 down to 0. At 1 the field is FovMax, at 0.75 halfway, and just above 0.5 it
        // is near FovMin; at 0.5 it jumps back to FovMax and shrinks a second time.
        const float t = timeout / AnimTimeout;
        // Two shrinking pulses.
        p->fieldOfView = FovMin + (t > 0.5f ? t - 0.5f : t) * 2.0f * (FovMax - FovMin);
    } else {
        p->fieldOfView = FovMax;
    }
}

void RTSProjector::Enable() {
    if (projector) projector->set_enabled(true);
}

void RTSProjector::Disable() {
    if (projector) projector->set_enabled(false);
}

// ---- tweens ----

Tweener* Tweener::Instance() { return CameraInstance::CreateInstance<Tweener>("Tweener"); }

void Tweener::FixedUpdate() {
    const float dt = Time::deltaTime();
    // Finished tweens are gathered first and removed in a second loop, because erasing from tweens
    // while walking through it would invalidate the loop.
    finishedTweens.clear();
    for (const auto& t : tweens) {
        t->Update(dt);
        if (t->Time >= t->Timeout) finishedTweens.push_back(t);
    }
    for (const auto& t : finishedTweens) {
        // Callbacks run while finishedTweens is being walked, not tweens, so one that adds a new
        // tween to tweens does not disturb this loop. The finished tween leaves the list after its
        // callback.
        if (t->callback) t->callback();
        tweens.erase(std::remove(tweens.begin(), tweens.end(), t), tweens.end());
    }
}

// ---- camera events ----

namespace {

// Gives the settings of the current camera mode, or null when there is no manager or no mode. In
// that case type is left as it was, so callers give it a starting value.
Config* CurrentConfig(Modes::Type* type = nullptr) {
    CameraManager* cm = CameraManager::Instance();
    CameraMode* mode = cm ? cm->GetCurrentCameraMode() : nullptr;
    if (type && mode) *type = mode->Type();
    return mode ? mode->Configuration() : nullptr;
}

}  // namespace

void CameraEvent::OnTriggerEnter(platform::Collider* other) {
    // The first CameraTrigger to enter owns the event until it leaves. Others that enter meanwhile
    // are ignored, so the old value is not saved a second time over the changed one.
    if (!other || cameraTrigger || !other->GetComponent<CameraTrigger>()) return;
    cameraTrigger = other;
    Act();
}

void CameraEvent::OnTriggerExit(platform::Collider* other) {
    // Only the collider that set the event off can end it.
    if (!other || other != cameraTrigger.get()) return;
    cameraTrigger = nullptr;
    if (RestoreOnExit) Restore();
}

void CameraEvent::Act() {
    // Zero means no timed return, since Update counts down only from a value above zero.
    restorationTimeout = RestoreOnTimeout ? RestoreTimeout : 0.0f;
    switch (Type) {
        case EventType::Effect:
            // Effects leave paramChanged alone, so leaving the zone has nothing to restore for
            // them.
            if (EffectManager* em = EffectManager::instance.get())
                if (::CameraEffect* e = em->Create(CameraEffect)) e->Play();
            break;
        case EventType::ConfigParam: {
            Modes::Type mode = Modes::Type::ThirdPerson;
            Config* c = CurrentConfig(&mode);
            if (!c || StringParam0.empty()) break;
            // An empty StringParam1 means the parameter set in use right now.
            const std::string set = StringParam1.empty() ? c->GetCurrentMode() : StringParam1;
            const std::string& key = StringParam0;
            // Tells Restore that a saved value exists. Each parameter type has its own slot for
            // the old value, and Restore picks the slot by the same ConfigParamValueType.
            paramChanged = true;
            switch (ConfigParamValueType) {
                case ParamType::Bool:
                    oldParam0 = c->GetBool(set, key);
                    c->SetBool(set, key, ConfigParamBool);
                    break;
                case ParamType::Float:
                    oldParam1 = c->GetFloat(set, key);
                    // A smooth change writes nothing yet: the tween notes both ends and Update
                    // moves the value. A SmoothTimeout of zero takes the direct way, which also
                    // keeps Update from dividing by zero.
                    if (SmoothFloatParams && SmoothTimeout > 0.0f) {
                        auto tw = std::make_shared<FloatTween>();
                        tw->mode = mode;
                        tw->key = key;
                        tw->timeout = SmoothTimeout;
                        tw->t0 = oldParam1;
                        tw->t1 = ConfigParamFloat;
                        tweens.push_back(tw);
                    } else {
                        c->SetFloat(set, key, ConfigParamFloat);
                    }
                    break;
                case ParamType::String:
                    // A string that was not set is remembered as empty and restored as empty.
                    oldParam2 = c->GetString(set, key).value_or(std::string());
                    c->SetString(set, key, ConfigParamString);
                    break;
                case ParamType::Vector2:
                    oldVector2 = c->GetVector2(set, key);
                    c->SetVector2(set, key, ConfigParamVector2);
                    break;
                case ParamType::Vector3:
                    oldVector3 = c->GetVector3(set, key);
                    c->SetVector3(set, key, ConfigParamVector3);
                    break;
            }
            break;
        }
        case EventType::ConfigMode: {
            Config* c = CurrentConfig();
            // If the wanted set is already active nothing is recorded, so a later Restore leaves
            // it in place.
            if (!c || StringParam0.empty() || StringParam0 == c->GetCurrentMode()) break;
            oldParam2 = c->GetCurrentMode();
            // Keeps the result of the switch, so a failed one leaves nothing to restore.
            paramChanged = c->SetCameraMode(StringParam0);
            break;
        }
        case EventType::LookAt: {
            CameraManager* cm = CameraManager::Instance();
            // The cast gives null both when no mode came back and when it is of another type; the
            // event then ends without marking a change.
            auto* look = cm ? dynamic_cast<LookAtCameraMode*>(cm->SetMode(Modes::Type::LookAt, false)) : nullptr;
            if (!look) break;
            paramChanged = true;
            // LookFrom receives the two positions as they are at this moment, while LookAt
            // receives the target's transform. With neither pair complete, the mode is entered
            // without a target from here.
            if (LookAtFrom && LookAtFromObject && LookAtTo && LookAtToObject)
                look->LookFrom(LookAtFromObject->transform()->position(), LookAtToObject->transform()->position(), SmoothTimeout);
            else if (LookAtTo && LookAtToObject)
                look->LookAt(LookAtToObject->transform(), SmoothTimeout);
            break;
        }
        case EventType::CustomMessage:
            if (CustomObject && !StringParam0.empty()) CustomObject->SendMessage(StringParam0);
            break;
    }
}

void CameraEvent::Restore() {
    if (!paramChanged) return;
    // Cleared before anything is put back, so a return by timeout followed by the exit from the
    // zone restores once.
    paramChanged = false;
    // A glide still running would overwrite the restored value on the next update.
    tweens.clear();
    switch (Type) {
        case EventType::ConfigParam: {
            Config* c = CurrentConfig();
            if (!c) break;
            const std::string set = StringParam1.empty() ? c->GetCurrentMode() : StringParam1;
            switch (ConfigParamValueType) {
                case ParamType::Bool: c->SetBool(set, StringParam0, oldParam0); break;
                case ParamType::Float: c->SetFloat(set, StringParam0, oldParam1); break;
                case ParamType::String: c->SetString(set, StringParam0, oldParam2); break;
                case ParamType::Vector2: c->SetVector2(set, StringParam0, oldVector2); break;
                case ParamType::Vector3: c->SetVector3(set, StringParam0, oldVector3); break;
            }
            break;
        }
        case EventType::ConfigMode:
            if (Config* c = CurrentConfig())
                c->SetCameraMode(RestoreConfiguration && !RestoreConfigurationName.empty() ? RestoreConfigurationName : oldParam2);
            break;
        case EventType::LookAt:
            if (CameraManager* cm = CameraManager::Instance()) cm->ResetCameraMode();
            break;
        default: break;
    }
}

void CameraEvent::Update() {
    const float dt = Time::deltaTime();
    // Smoothed float parameters glide towards their value.
    for (const auto& t : tweens) {
        t->time += dt;
        // Going from 2 to 6 within 1 second, the value is 3 after 0.25 seconds. The clamp makes
        // the last step land on the end value even when the frame overshoots the time.
        if (auto* f = dynamic_cast<FloatTween*>(t.get()))
            if (Config* c = CurrentConfig())
                c->SetFloat(c->GetCurrentMode(), f->key, platform::Maths::Lerp(f->t0, f->t1, std::clamp(f->time / f->timeout, 0.0f, 1.0f)));
    }
    // Each tween's timeout runs down; the first expired one goes.
    for (auto it = tweens.begin(); it != tweens.end(); ++it)
        if ((*it)->time >= (*it)->timeout) {
            // Erasing invalidates the iterator, so the loop ends here. Another tween that expired
            // in the same frame writes its end value once more and goes on a later update.
            tweens.erase(it);
            break;
        }
    // The countdown runs only while a change waits to be undone, so an earlier Restore on exit
    // also stops it.
    if (RestoreOnTimeout && paramChanged && restorationTimeout > 0.0f) {
        restorationTimeout -= dt;
        if (restorationTimeout <= 0.0f) Restore();
    }
}

// ---- click-to-move human ----

void AIController::Start() {
    // References assigned beforehand are kept, and the missing ones are looked up.
    if (!agent) agent = GetComponent<platform::NavigationAgent>();
    if (!human) human = GetComponent<Human>();
    if (!animController) animController = GetComponent<Game::Character::CharacterController::AnimationController>();
    if (!inputManager) inputManager = InputManager::Instance();
    // The agent only plans the way; the movement itself goes through the animation controller at
    // the end of Update. If both moved the object they would work against each other.
    if (agent) agent->set_movesObject(false);
    velocityFilter = InputFilter(10, 1.0f);
    // Starts with the own position as target, so SetTarget measures its first change from here.
    targetPos = transform()->position();
}

// Targets within TargetChangeTolerance of the present one are dropped, which spares a new path for
// small shifts. The white marker is left out for an enemy, which Update marks in red, and for
// stick movement, whose target moves along with the human.
void AIController::SetTarget(const Vector3& t) {
    if (Vector3::Distance(t, targetPos) <= TargetChangeTolerance) return;
    targetPos = t;
    if (agent && agent->isActiveAndEnabled()) agent->SetDestination(t);
    if (!enemyTarget && !stickMove)
        if (RTSProjector* p = RTSProjector::Instance()) p->Project(t, Color::white());
}

void AIController::Activate(bool status) {
    set_enabled(status);
    if (agent) agent->set_enabled(status);
    // Switching on or off makes the present place the target, so an old one does not decide
    // whether the next SetTarget counts as a change.
    targetPos = transform()->position();
}

void AIController::Update() {
    Human* h = human.get();
    InputManager* im = inputManager.get();
    // Remote and dead humans are not steered from here, and without an input manager there is
    // nothing to read.
    if (!h || h->Remote || h->Dead || !im) return;
    const Vector3 me = transform()->position();
    const Input& waypoint = im->GetInput(InputType::WaypointPos);
    const Input& move = im->GetInput(InputType::Move);
    CameraManager* cm = CameraManager::Instance();
    Transform* cam = cm && cm->ViewCamera ? cm->ViewCamera->transform() : nullptr;
    if (waypoint.Valid) {
        const Vector3 point = std::get<Vector3>(waypoint.Value);
        // The enemy found near the point, or null, makes the click an attack or a walk. It and
        // stickMove must be set before SetTarget, which reads both to decide on the marker.
        enemyTarget = EntityManager::Instance().Find(point, 2.0f, "Player");
        stickMove = false;
        SetTarget(point);
    } else if (im->InputPreset == InputPreset::RPG && move.Valid && cam) {
        const Vector2 m = std::get<Vector2>(move.Value);
        if (m.sqrMagnitude() > 0.0f) {
            stickMove = true;
            // The stick sets a point up to 10 units away, relative to the camera's heading: m =
            // (0, 1) gives 10 units straight ahead. The point moves on with the human while the
            // stick is held. On release the last one stays, so the human still walks to it.
            SetTarget(me + (Flat(cam->forward()).normalized() * m.y + cam->right() * m.x) * 10.0f);
        }
    }
    if (HitEntity* enemy = enemyTarget.get()) {
        if (enemy->Dead) {
            enemyTarget = nullptr;
            // Without this the human would keep walking to the place of a dead enemy.
            if (agent) agent->ClearPath();
        } else {
            if (RTSProjector* p = RTSProjector::Instance()) p->Project(enemy->transform()->position(), Color::red());
            attackEnemy = Vector3::Distance(me, enemy->transform()->position()) < AttackDistance;
        }
    }
    // Covers the death handled above, a click on empty ground and an enemy that no longer exists.
    if (!enemyTarget) attackEnemy = false;
    Game::Character::CharacterController::AnimationController::Input in;
    bool attacking = false;
    if (agent && agent->hasPath() && enemyTarget && attackEnemy) {
        attacking = true;
        h->Attack(enemyTarget.get());
        // Within reach the human stops and strikes, facing a point 1.6 above the enemy's base.
        // camMove stays at its default in this branch.
        agent->Stop();
        in.lookPos = enemyTarget->transform()->position() + Vector3::up() * 1.6f;
    } else if (agent && Vector3::Distance(me, agent->destination()) > 1.0f) {
        // Heads for the next corner of the path, not the final destination, and ignores height so
        // that slopes do not shorten the direction.
        Vector3 way = Flat(agent->steeringTarget() - me);
        // The filter blends recent directions, so the heading turns gradually when the path bends.
        velocityFilter.AddSample(Vector2(way.x, way.z).normalized());
        const Vector2 f = velocityFilter.GetValue();
        in.camMove = Vector3(f.x, 0.0f, f.y);
        in.lookPos = me + in.camMove + Vector3::up() * TargetLookOffset;
    } else {
        in.lookPos = me + transform()->forward() + Vector3::up() * TargetLookOffset;
    }
    h->Aim(attacking);
    // Acts when the reset input is both present and true. It comes before in.die is filled below,
    // so that value is read after the call to Resurrect.
    if (im->GetInput(InputType::Reset).Valid && im->GetInput<bool>(InputType::Reset, false)) {
        if (cm) cm->ResetCameraMode();
        h->Resurrect();
        in.reset = true;
    }
    // The motor's input is a flat stick vector, so the ground's z becomes y: a camMove of (0.6, 0,
    // 0.8) gives (0.6, 0.8, 0).
    in.inputMove = Vector3(in.camMove.x, in.camMove.z, 0.0f);
    in.die = h->Dead;
    in.smoothAimRotation = true;
    in.AttackState = h->attackState;
    if (auto* motor = animController.get()) motor->Move(in);
}

// ---- the demo's player ----

void DummyPlayer::Start() {
    if (!inputManager) inputManager = InputManager::Instance();
    targetPos = transform()->position();
}

// Moves the player in the way the current camera mode calls for. Third person walks relative to
// the camera, the two map modes walk to a clicked point, and other modes return without moving
// anything.
void DummyPlayer::FixedUpdate() {
    InputManager* im = inputManager.get();
    CameraManager* cm = CameraManager::Instance();
    if (!im || !im->IsValid || !cm) return;
    CameraMode* mode = cm->GetCurrentCameraMode();
    if (!mode) return;
    if (!cam && cm->ViewCamera) cam = cm->ViewCamera->transform();
    Transform* c = cam.get();
    Transform* t = transform();
    auto* body = GetComponent<platform::Rigidbody>();
    const float dt = Time::deltaTime();
    switch (mode->Type()) {
        case Modes::Type::ThirdPerson: {
            // Keeps the input preset in step with the camera mode, and switches only on a
            // difference so that it is not set again on each step.
            if (im->InputPreset != InputPreset::ThirdPerson) im->SetInputPreset(InputPreset::ThirdPerson);
            if (!c) return;
            const Vector2 m = im->GetInput<Vector2>(InputType::Move, Vector2::zero());
            Vector3 v = Flat(c->forward()).normalized() * m.y + Flat(c->right()).normalized() * m.x;
            // Pressing two directions at once gives a length of 1.41; cutting it to 1 keeps
            // diagonal walking from being faster.
            if (v.magnitude() > 1.0f) v = v.normalized();
            if (im->GetInput<bool>(InputType::Walk, false)) v = v * 0.5f;
            // Sprint needs a squared speed above 0.5. Full speed has 1, but walking has been
            // halved by now and has 0.25, so Walk overrules Sprint.
            const bool sprint = im->GetInput<bool>(InputType::Sprint, false) && v.sqrMagnitude() > 0.5f;
            if (sprint) v = v * 1.5f;
            const bool aim = im->GetInput<bool>(InputType::Aim, false);
            if (Config* config = mode->Configuration()) {
                // Sprinting goes before aiming in the choice of camera settings. The comparison
                // below avoids switching to a set that is already active.
                const char* set = sprint ? "Sprint" : aim ? "Aim" : "Default";
                if (config->GetCurrentMode() != set) config->SetCameraMode(set);
            }
            // A fixed length per physics step: 0.1 at full speed, 0.15 when sprinting, 0.05 when
            // walking.
            t->set_position(t->position() + v * 0.1f);
            // Aiming turns the body to the camera's heading even while standing. Otherwise it
            // faces its movement, and the small threshold keeps a zero vector out of LookRotation.
            if (aim) t->set_rotation(Quaternion::LookRotation(Flat(c->forward())));
            else if (v.sqrMagnitude() > 1e-6f) t->set_rotation(Quaternion::LookRotation(v));
            break;
        }
        case Modes::Type::RPG:
        case Modes::Type::RTS: {
            const InputPreset want = mode->Type() == Modes::Type::RPG ? InputPreset::RPG : InputPreset::RTS;
            if (im->InputPreset != want) im->SetInputPreset(want);
            const Input& w = im->GetInput(InputType::WaypointPos);
            // The last clicked point stays the target after the input has gone, so one click is
            // enough for the whole way.
            if (w.Valid) targetPos = std::get<Vector3>(w.Value);
            Vector3 to = Flat(targetPos - t->position());
            // Stops within 1 unit. The step is a share of the remaining way, so the player slows
            // down as it arrives: 10 units away with a step time of 0.02 it moves 0.2, at 5 units
            // 0.1.
            if (to.magnitude() > 1.0f) {
                t->set_rotation(Quaternion::LookRotation(to));
                t->set_position(t->position() + to * dt);
            }
            break;
        }
        default: return;
    }
    // Gives the physics body the same place, so that it does not lag behind the moved transform.
    if (body) body->set_position(t->position());
}

// ---- kill counts ----

platform::Ref<ZombieHUD> ZombieHUD::instance;

ZombieHUD* ZombieHUD::Instance() { return instance.get(); }

void ZombieHUD::ZombieKilled() {
    // Kills may be reported in a scene without this display; they are then not counted.
    if (instance) ++instance->zombies;
}

void ZombieHUD::WormKilled() {
    if (instance) ++instance->worms;
}

void ZombieHUD::Awake() {
    instance = this;
    // A text assigned beforehand is kept. Otherwise one is made here, with position and size taken
    // as fractions of the screen as it is at this moment.
    if (!HUD) {
        Transform* canvas = OwnCanvas(gameObject(), 21);
        RectTransform* rt = UiRect(canvas, "Kills", Vector2(Position.x * ScreenW(), Position.y * ScreenH()), Vector2(Size.x * ScreenW(), Size.y * ScreenH()));
        HUD = Label(rt, "", 26, platform::TextAnchor::MiddleCenter);
    }
}

void ZombieHUD::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void ZombieHUD::Update() {
    if (!HUD) return;
    // Works on a copy, so the marks in Text survive for the next update. The first {0} becomes the
    // zombie count and the first {1} the worm count; a mark that is absent is skipped.
    std::string s = Text;
    auto put = [&s](const char* mark, int v) {
        if (auto at = s.find(mark); at != std::string::npos) s.replace(at, std::string(mark).size(), std::to_string(v));
    };
    put("{0}", zombies);
    put("{1}", worms);
    // Sets the text only when a number has changed, not on each frame.
    if (HUD->text() != s) HUD->set_text(s);
}

// ---- spawner ----

void ZombieSpawner::Start() {
    // Fills each point once at the start, whatever spawnHell says. Every third creature is a worm:
    // counts 0 and 1 give zombies, 2 a worm, so six points receive four zombies and two worms.
    for (const auto& p : Points)
        if (p) Spawn(made_ % 3 == 2, p->position());
    next_ = Time::time() + Interval;
}

GameObject* ZombieSpawner::Spawn(bool worm, const Vector3& at) {
    GameObject* templ = worm ? WormPrefab.get() : ZombiePrefab.get();
    if (!templ) return nullptr;
    // Counts only creatures that are really made, since a missing template has returned above. The
    // count picks both the next kind and the next point.
    ++made_;
    return platform::Instantiate(templ, at, Quaternion::Euler(0.0f, platform::Random::Range(0.0f, 360.0f), 0.0f));
}

void ZombieSpawner::Update() {
    if (!spawnHell || Points.empty() || Time::time() < next_) return;
    // Set before the limit is tested, so a full arena is searched once per Interval and not on
    // each frame.
    next_ = Time::time() + Interval;
    int alive = 0;
    for (EnemyAI* e : platform::FindObjectsOfType<EnemyAI>())
        if (!e->Dead) ++alive;
    // The limit counts living enemies of the whole scene, including any this spawner did not make;
    // dead ones still lying there do not count.
    if (alive >= MaxAlive) return;
    // Goes round the points in turn: with 6 points and 7 creatures made, the next appears at index
    // 1.
    const auto& p = Points[static_cast<size_t>(made_) % Points.size()];
    if (p) Spawn(made_ % 3 == 2, p->position());
}

// ---- developer windows ----

namespace {

// Not each camera mode has an input preset. For the others has turns false, and the returned value
// only fills the return and must not be used.
InputPreset PresetOf(Modes::Type mode, bool& has) {
    has = true;
    switch (mode) {
        case Modes::Type::ThirdPerson: return InputPreset::ThirdPerson;
        case Modes::Type::RTS: return InputPreset::RTS;
        case Modes::Type::RPG: return InputPreset::RPG;
        case Modes::Type::Orbit: return InputPreset::Orbit;
        case Modes::Type::FPS: return InputPreset::FPS;
        default: has = false; return InputPreset::ThirdPerson;
    }
}

MobileControls::Layout LayoutOf(Modes::Type mode) {
    switch (mode) {
        case Modes::Type::ThirdPerson: return MobileControls::Layout::ThirdPerson;
        case Modes::Type::RTS: return MobileControls::Layout::RTS;
        case Modes::Type::RPG: return MobileControls::Layout::RPG;
        case Modes::Type::Orbit: return MobileControls::Layout::Orbit;
        case Modes::Type::FPS: return MobileControls::Layout::FPS;
        default: return MobileControls::Layout::Empty;
    }
}

MobileControls* SceneTouchControls() {
    // The argument includes inactive objects. It is needed because Build switches the touch
    // controls off, and they could not be found to be switched on again.
    auto found = platform::FindObjectsOfType<MobileControls>(true);
    return found.empty() ? nullptr : found.front();
}

constexpr std::pair<const char*, Modes::Type> kModes[] = {
    {"ThirdPerson", Modes::Type::ThirdPerson}, {"RTS", Modes::Type::RTS}, {"RPG", Modes::Type::RPG}, {"Orbit", Modes::Type::Orbit},
    {"LookAt", Modes::Type::LookAt},           {"FPS", Modes::Type::FPS}, {"Dead", Modes::Type::Dead}, {"Debug", Modes::Type::Debug},
};
// The names up to FireKick must stay in the order of CameraEffects::Type, because PlayEffect turns
// their index into the type. The last two are picked by name before that loop.
constexpr const char* kEffects[] = {"Explosion", "Stomp", "Earthquake", "Yes", "No", "FireKick", "Fall", "Sprint"};

// The pointer-driven views (maps, orbit, touch controls) want a free cursor; the third-person and
// first-person views look with a locked one.
void FreeCursor(bool free) {
    // The locking components are switched off before the cursor is released, so that they do not
    // take it back. With free false they are only enabled again, and locking is left to them.
    for (CursorLocking* c : platform::FindObjectsOfType<CursorLocking>(true)) c->set_enabled(!free);
    if (free) CursorLocking::Lock(false);
}

bool LooksWithTheMouse(Modes::Type mode) { return mode == Modes::Type::ThirdPerson || mode == Modes::Type::FPS; }

}  // namespace

// Brings everything that depends on the camera mode into line with it: input preset, look-at
// target, touch layout and cursor. A mode without a preset of its own keeps the one in use.
void DemoMain::SetupMode(Modes::Type mode) {
    CameraManager* cm = CameraManager::Instance();
    if (!cm) return;
    CameraMode* m = cm->SetMode(mode, false);
    bool has = false;
    const InputPreset preset = PresetOf(mode, has);
    if (has) {
        InputManager* im = InputManager::Instance();
        im->InputPreset = preset;
        im->SetInputPreset(preset);
    }
    // The look-at camera turns to the player.
    if (auto* look = dynamic_cast<LookAtCameraMode*>(m))
        if (HitEntity* p = EntityManager::Instance().Player()) look->LookAt(p->transform(), 1.0f);
    MobileControls* mc = SceneTouchControls();
    if (mc) mc->SetLayout(LayoutOf(mode));
    // Touch controls need a free cursor even in the views that look with the mouse.
    FreeCursor(!LooksWithTheMouse(mode) || (mc && mc->isActiveAndEnabled()));
}

void DemoMain::PlayEffect(const std::string& effect) {
    EffectManager* em = EffectManager::instance.get();
    // Without an effect manager the button does nothing; an unknown name likewise leaves e null
    // and plays nothing.
    if (!em) return;
    ::CameraEffect* e = nullptr;
    if (effect == "Fall") e = em->Create<Fall>();
    else if (effect == "Sprint") e = em->Create(CameraEffects::Type::SprintShake);
    else
        for (int i = 0; i <= static_cast<int>(CameraEffects::Type::FireKick); ++i)
            if (effect == kEffects[i]) e = em->Create(static_cast<CameraEffects::Type>(i));
    if (e) e->Play();
}

void DemoMain::SetTouchControls(bool on) {
    TouchControls = on;
    MobileControls* mc = SceneTouchControls();
    if (mc) {
        // The object is switched along with the component, since a component on an inactive object
        // does not run. The layout is chosen afterwards and only when switching on, with third
        // person as the choice if no mode is set.
        mc->gameObject()->SetActive(on);
        mc->set_enabled(on);
        CameraManager* cm = CameraManager::Instance();
        CameraMode* mode = cm ? cm->GetCurrentCameraMode() : nullptr;
        if (on) mc->SetLayout(LayoutOf(mode ? mode->Type() : Modes::Type::ThirdPerson));
    }
    // The manager's device flag: the framework's presets read the touch controls.
    InputManager::Instance()->MobileInput = on;
    CameraManager* cm = CameraManager::Instance();
    CameraMode* current = cm ? cm->GetCurrentCameraMode() : nullptr;
    // Without a current mode the cursor stays free, so that the windows can be reached.
    FreeCursor(on || !current || !LooksWithTheMouse(current->Type()));
}

void DemoMain::Windows() {
    if (platform::DevGui::Begin("Camera modes", nullptr, platform::Rect(10, 10, 190, 290))) {
        for (const auto& [name, mode] : kModes)
            if (platform::DevGui::Button(name)) SetupMode(mode);
        // The toggle works on a copy, so TouchControls changes only through SetTouchControls,
        // which brings the cursor and the input flag along.
        bool touch = TouchControls;
        if (platform::DevGui::Toggle("Touch controls", touch)) SetTouchControls(touch);
    }
    // End stands outside the condition because it pairs with Begin even when Begin returns false.
    platform::DevGui::End();
    if (platform::DevGui::Begin("Camera effects", nullptr, platform::Rect(10, 310, 190, 250))) {
        for (const char* e : kEffects)
            if (platform::DevGui::Button(e)) PlayEffect(e);
    }
    platform::DevGui::End();
}

void DemoMain::Start() {
    // The first-person eye at a person's height.
    if (CameraManager* cm = CameraManager::Instance())
        if (CameraMode* fps = cm->GetCameraModeByType(Modes::Type::FPS))
            if (Config* c = fps->Configuration()) c->SetVector3("Default", "TargetOffset", Vector3(0.0f, 1.6f, 0.0f));
    // The panel holds a Ref and tests it on each draw, so a call after this object is gone does
    // nothing. OnDestroy removes the panel by the number kept here.
    panel_ = platform::DevGui::AddPanel([self = platform::Ref<DemoMain>(this)] {
        if (self) self->Windows();
    });
}

void DemoMain::OnDestroy() {
    // A negative number means that no panel was added, as when the object goes away before Start.
    if (panel_ >= 0) platform::DevGui::RemovePanel(panel_);
    panel_ = -1;
}

void DemoMain::Update() {
    HitEntity* p = Player.get();
    if (!p) return;
    // The bar expects a percentage: 30 of 60 gives 50. A maximum of zero shows an empty bar and
    // avoids the division.
    if (HealthBar* bar = HealthBar::Instance()) bar->SetHealth(p->Health.Max > 0.0f ? p->Health.Current / p->Health.Max * 100.0f : 0.0f);
    if (p->Dead && platform::Input::GetKeyDown(platform::KeyCode::R)) p->Resurrect();
    // The demo's gun: a click in the third-person and first-person views hits what the camera's
    // centre points at.
    CameraManager* cm = CameraManager::Instance();
    CameraMode* mode = cm ? cm->GetCurrentCameraMode() : nullptr;
    // A click on one of the windows must not also fire into the scene, and a dead player does not
    // shoot.
    if (!mode || !cm->ViewCamera || p->Dead || platform::DevGui::WantsPointer()) return;
    if ((mode->Type() != Modes::Type::ThirdPerson && mode->Type() != Modes::Type::FPS) || !platform::Input::GetMouseButtonDown(0)) return;
    Transform* c = cm->ViewCamera->transform();
    platform::RaycastHit hit;
    // The nearest collider within 200 units decides. If that is a wall or a crate, the search for
    // an EnemyAI below finds nothing and the shot has no effect.
    if (!platform::Physics::Raycast(c->position(), c->forward(), hit, 200.0f)) return;
    // Searches upwards from the collider, so a collider on a child object still leads to its
    // enemy.
    if (HitEntity* e = hit.collider()->GetComponentInParent<EnemyAI>()) e->OnHit(DamageType::Bullet, p, 35.0f, hit.point(), c->forward(), 0.0f);
}

void MultiplayerDemo::SelectPlayer(int index) {
    selected = index;
    CameraManager* cm = CameraManager::Instance();
    if (!cm) return;
    // An index outside the list or an empty slot leaves the camera on its present target, though
    // selected has already taken the number.
    if (index >= 0 && index < static_cast<int>(Players.size()) && Players[static_cast<size_t>(index)])
        cm->SetCameraTarget(Players[static_cast<size_t>(index)]->transform());
}

void MultiplayerDemo::Windows() {
    DemoMain::Windows();
    if (platform::DevGui::Begin("Switch players", nullptr, platform::Rect(210, 10, 190, 160))) {
        for (size_t i = 0; i < Players.size(); ++i)
            if (platform::DevGui::Button("Select Player " + std::to_string(i + 1))) SelectPlayer(static_cast<int>(i));
        // Clears the selection only; the camera goes on following the player chosen last.
        if (platform::DevGui::Button("Select None")) selected = -1;
    }
    platform::DevGui::End();
}

void HelpScreen::Start() {
    panel_ = platform::DevGui::AddPanel([self = platform::Ref<HelpScreen>(this)] {
        if (!self || !self->shown) return;
        // The window receives the address of shown, so closing the window and pressing H work on
        // the same flag.
        if (platform::DevGui::Begin("Help", &self->shown, platform::Rect(420, 60, 420, 260))) {
            platform::DevGui::Label("H: this help");
            platform::DevGui::Label("Third person: WASD move, mouse look, Shift sprint, click hits");
            platform::DevGui::Label("Top-down and strategy maps: click a ground point to walk there,");
            platform::DevGui::Label("  wheel zooms, Q and E turn, middle button pans");
            platform::DevGui::Label("Orbit: drag turns, wheel zooms, double click resets");
            platform::DevGui::Label("R: back to life; the windows choose modes and effects");
        }
        platform::DevGui::End();
    });
}

void HelpScreen::OnDestroy() {
    if (panel_ >= 0) platform::DevGui::RemovePanel(panel_);
    panel_ = -1;
}

void HelpScreen::Update() {
    if (platform::Input::GetKeyDown(platform::KeyCode::H)) shown = !shown;
}

void SpawnDespawn::Update() {
    // One copy at a time: the key does nothing while the last one still exists.
    if (platform::Input::GetKeyDown(platform::KeyCode::Alpha1) && Prefab && !spawned)
        spawned = platform::Instantiate(Prefab.get(), transform()->position(), transform()->rotation());
    if (platform::Input::GetKeyDown(platform::KeyCode::Alpha2) && spawned) {
        platform::Object::Destroy(spawned.get());
        // Cleared at once, so key 1 can make a new copy without waiting for the old one to
        // disappear.
        spawned = nullptr;
    }
}

void TestCustomInput::Update() {
    InputManager* im = InputManager::Instance();
    // The wheel is passed on only while the custom preset is active, so it does not feed
    // CustomInput under other presets.
    if (!dynamic_cast<CustomInput*>(im->GetInputPresetCurrent())) return;
    const float wheel = platform::Input::mouseScrollDelta().y;
    if (wheel != 0.0f) CustomInput::OnZoom(wheel);
}

// ---- the scene ----

namespace camera_demo {

namespace {

// Makes a new material on each call. Blocks given the same pointer share it, so recolouring one
// would recolour them all.
std::shared_ptr<platform::Material> Paint(const Color& c) {
    auto m = std::make_shared<platform::Material>(platform::Shader::Find("Lit"));
    m->set_color(c);
    return m;
}

// The position is the block's centre and the size is its scale, so a collider added here grows
// with it. Blocks are marked static; one that should not be has to undo that afterwards, as the
// ring in Build does.
GameObject* Block(const std::string& name, const Vector3& at, const Vector3& size, const std::shared_ptr<platform::Material>& m,
                  bool solid = true, const char* mesh = "Cube") {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at);
    go->transform()->set_localScale(size);
    go->AddComponent<platform::MeshFilter>()->set_sharedMesh(platform::RenderAssets::FindMesh(mesh));
    go->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(m);
    if (solid) go->AddComponent<platform::BoxCollider>();
    go->isStatic = true;
    return go;
}

// A worm of five balls whose clips sway, rear up, bite and fall.
GameObject* WormTemplate() {
    GameObject* w = GameObject::CreateTemplate("CaveWorm");
    auto skin = Paint(Color(0.55f, 0.35f, 0.3f, 1.0f));
    for (int i = 0; i < 5; ++i) {
        GameObject* seg = GameObject::CreateTemplate("Seg" + std::to_string(i));
        seg->transform()->SetParent(w->transform(), false);
        // The segments run back from the head: the first lies at z 0 with a scale of 0.7, the
        // fifth at z -1.8 with 0.38, and each sits 0.12 higher than the one before.
        seg->transform()->set_localPosition(Vector3(0.0f, 0.35f + 0.12f * static_cast<float>(i), -0.45f * static_cast<float>(i)));
        const float r = 0.7f - 0.08f * static_cast<float>(i);
        seg->transform()->set_localScale(Vector3(r, r, r));
        seg->AddComponent<platform::MeshFilter>()->set_sharedMesh(platform::RenderAssets::FindMesh("Sphere"));
        seg->AddComponent<platform::MeshRenderer>()->set_sharedMaterial(skin);
    }
    auto* anim = w->AddComponent<platform::Animation>();
    // Builds a clip by sampling pose for each segment at 30 frames a second, with time given as a
    // share from 0 to 1. Counting one extra frame includes both ends: Idle lasts 2 seconds and has
    // 61 keys, of which number 30 is at 0.5.
    auto clip = [&](const std::string& name, float length, auto pose) {
        auto c = std::make_shared<platform::AnimationClip>();
        c->name = name;
        c->length = length;
        c->frameRate = 30.0f;
        const int frames = static_cast<int>(length * c->frameRate) + 1;
        for (int i = 0; i < 5; ++i) {
            platform::BoneTrack t;
            // The path must equal the segment's name given above, because it is how the track
            // names the object it moves.
            t.path = "Seg" + std::to_string(i);
            for (int f = 0; f < frames; ++f) {
                const Vector3 p = pose(i, static_cast<float>(f) / c->frameRate / length);
                t.positions.insert(t.positions.end(), {p.x, p.y, p.z});
            }
            c->tracks.push_back(t);
        }
        // Called once the tracks are complete and before the clip is handed over.
        c->Prepare();
        anim->AddClip(c, name);
    };
    // The same formula as the segments' resting places above. If one changes, the other must too,
    // or the worm jumps when a clip starts.
    auto base = [](int i) { return Vector3(0.0f, 0.35f + 0.12f * static_cast<float>(i), -0.45f * static_cast<float>(i)); };
    constexpr float kTau = 6.2831853f;
    // One whole sine wave per clip, so the last key matches the first and the loop shows no jump.
    // Adding i shifts the phase, and the movement runs along the body as a wave.
    clip("Idle", 2.0f, [&](int i, float t) { return base(i) + Vector3(0.0f, 0.05f * std::sin(kTau * t + i), 0.0f); });
    clip("Move", 0.8f, [&](int i, float t) { return base(i) + Vector3(0.25f * std::sin(kTau * t + i * 1.2f), 0.0f, 0.0f); });
    clip("Attack", 0.6f, [&](int i, float t) {
        // Rises from 0 to its peak at half time and falls back. The factor is 1.0 for the head and
        // 0 for the last segment, so at the peak the head is 1.0 up and 0.5 forward while the tail
        // stays down.
        const float up = std::sin(3.1415927f * t) * (4 - i) * 0.25f;
        return base(i) + Vector3(0.0f, up, up * 0.5f);
    });
    // Heights sink from 0.5 to 0.2, and the segments slide 0.3 to alternate sides, even ones
    // towards negative x. The clip does not return to its start, so the worm ends lying scattered.
    clip("Dead", 1.0f, [&](int i, float t) { return Vector3(0.0f, 0.3f * (1.0f - t) + 0.2f, -0.45f * static_cast<float>(i)) + Vector3(0.3f * t * (i % 2 ? 1.0f : -1.0f), 0.0f, 0.0f); });
    anim->Play("Idle");
    // One capsule on the root stands for the whole body in casts, since the segments carry no
    // colliders of their own.
    auto* body = w->AddComponent<platform::CapsuleCollider>();
    body->set_radius(0.4f);
    body->set_height(1.2f);
    body->set_center(Vector3(0.0f, 0.6f, -0.6f));
    w->AddComponent<platform::NavigationAgent>();
    auto* worm = w->AddComponent<CaveWorm>();
    worm->Health.Max = 60.0f;
    worm->AttackDistance = 2.0f;
    return w;
}

GameObject* ZombieTemplate() {
    GameObject* z = GameObject::CreateTemplate("Zombie");
    auto* rig = z->AddComponent<platform::RigBody>();
    rig->rig = "Animation/Rigs/Humanoid.rig.json";
    rig->color = Color(0.42f, 0.55f, 0.36f, 1.0f);
    auto* a = z->AddComponent<platform::Animator>();
    a->set_humanoidMapFile("Animation/Rigs/Humanoid.rig.json");
    a->set_controllerFile("Animation/Controllers/Zombie.controller.json");
    auto* body = z->AddComponent<platform::CapsuleCollider>();
    body->set_radius(0.3f);
    body->set_height(1.8f);
    // Half the height, so the capsule's lower end is at the object's origin, at the feet.
    body->set_center(Vector3(0.0f, 0.9f, 0.0f));
    z->AddComponent<platform::NavigationAgent>();
    auto* zombie = z->AddComponent<Zombie>();
    zombie->Health.Max = 100.0f;
    return z;
}

}  // namespace

// Creates the scene in order of need: the arena must stand before its mesh is baked, and the
// player must exist before the camera rig and the windows that refer to it. If the rig cannot be
// loaded, the function stops with only the managers, light and arena built.
void Build() {
    // The factions the humans' hits ask about.
    GameObject::Create("Managers")->AddComponent<Game::Factions::FactionsManager>();
    // Light and ground.
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->set_rotation(Quaternion::Euler(50.0f, -30.0f, 0.0f));
    auto* light = sun->AddComponent<platform::Light>();
    light->type = platform::LightType::Directional;
    light->shadows = platform::LightShadows::Soft;
    GameObject* arena = GameObject::Create("Arena");
    arena->isStatic = true;
    auto ground = Paint(Color(0.42f, 0.45f, 0.38f, 1.0f)), stone = Paint(Color(0.55f, 0.53f, 0.5f, 1.0f));
    auto crate = Paint(Color(0.55f, 0.4f, 0.25f, 1.0f));
    Block("Ground", Vector3(0.0f, -0.5f, 0.0f), Vector3(80.0f, 1.0f, 80.0f), ground)->transform()->SetParent(arena->transform(), true);
    for (int side = 0; side < 4; ++side) {
        const float a = static_cast<float>(side) * 90.0f;
        // Turns one offset by quarter circles to reach the four sides. The ground ends at 40 and
        // the walls are 1 thick, so a centre at 40.5 puts their inner faces on the edge. The
        // blocks themselves are not turned, so their long side changes axis on the odd ones.
        const Vector3 at = Quaternion::Euler(0.0f, a, 0.0f) * Vector3(0.0f, 1.5f, 40.5f);
        Block("Wall", at, side % 2 ? Vector3(1.0f, 3.0f, 82.0f) : Vector3(82.0f, 3.0f, 1.0f), stone)->transform()->SetParent(arena->transform(), true);
    }
    // The middle number is not a height but a choice: above zero gives a crate 2 high, below zero
    // one 4 high. The real centre is worked out from that below.
    const Vector3 crates[] = {{6, 1, 8}, {-9, 1, 4}, {12, -1, -10}, {-14, 1, -12}, {0, 1, -18}, {18, 1, 14}};
    for (const Vector3& c : crates) {
        const float h = c.y > 0 ? 2.0f : 4.0f;
        Block("Crate", Vector3(c.x, h * 0.5f, c.z), Vector3(3.0f, h, 3.0f), crate)->transform()->SetParent(arena->transform(), true);
    }
    // The walking mesh of the arena, baked now (a few tiles).
    {
        // Collect is given the arena alone, so whatever should shape the walking mesh must be its
        // child by now. The player and the enemies come later and leave no holes in it. A failed
        // bake is logged and the scene is still built.
        platform::NavigationBakeResult baked = platform::NavigationBake::Bake(platform::NavigationBake::Collect({arena}), {});
        if (baked.bytes.empty() || !platform::NavigationMesh::LoadBytes(baked.bytes, "CameraDemo"))
            platform::Debug::LogError("CameraDemo: the arena's navigation mesh did not bake: " + baked.error);
    }
    // The player.
    std::string problem;
    GameObject* player = platform::AnimationAssets::InstantiateRig("Animation/Rigs/Humanoid.rig.json", "DemoPlayer", &problem);
    if (!player) {
        platform::Debug::LogError("CameraDemo: " + problem);
        return;
    }
    player->set_tag("Player");
    if (auto* a = player->GetComponent<platform::Animator>()) a->set_controllerFile("Animation/Controllers/Pedestrian.controller.json");
    auto* rb = player->AddComponent<platform::Rigidbody>();
    // Kinematic, because DummyPlayer sets the position itself and gravity or impacts must not move
    // the body as well.
    rb->set_isKinematic(true);
    auto* capsule = player->AddComponent<platform::CapsuleCollider>();
    capsule->set_radius(0.3f);
    capsule->set_height(1.8f);
    capsule->set_center(Vector3(0.0f, 0.9f, 0.0f));
    // CameraEvent looks for this on the collider that enters, so without it the ring would not
    // react to the player.
    player->AddComponent<CameraTrigger>();
    // A human, so the enemies take it for the player.
    auto* self = player->AddComponent<DemoHuman>();
    self->Health.Max = 100.0f;
    self->Initialization(true);
    // Makes this human the one EntityManager returns as the player, which SetupMode uses as the
    // look-at target.
    EntityManager::Instance().RegisterPlayer(self);
    player->AddComponent<DummyPlayer>();
    CameraRig::Create(player->transform());
    // The markers, the counts and the windows.
    GameObject* marker = GameObject::Create("RTSProjector");
    auto* projector = marker->AddComponent<platform::Projector>();
    projector->material = std::make_shared<platform::Material>(platform::Shader::Find("Projector"));
    // Hidden until the first call to Project, which enables it.
    projector->set_enabled(false);
    // Added after the Projector because its Awake looks for one on the same object.
    marker->AddComponent<RTSProjector>();
    GameObject* ui = GameObject::Create("DemoUI");
    ui->AddComponent<HealthBar>();
    ui->AddComponent<ZombieHUD>();
    ui->AddComponent<HelpScreen>();
    Tweener::Instance();
    auto* demo = ui->AddComponent<DemoMain>();
    demo->Player = self;
    GameObject* touch = GameObject::Create("MobileControls");
    touch->AddComponent<MobileControls>();
    // Off until the toggle in the windows is used; SceneTouchControls finds inactive ones too.
    touch->SetActive(false);
    // A camera event: walking into the ring shakes the camera.
    GameObject* ring = Block("QuakeRing", Vector3(-6.0f, 0.02f, -6.0f), Vector3(6.0f, 0.04f, 6.0f), Paint(Color(0.9f, 0.6f, 0.15f, 1.0f)), false,
                             "Cylinder");
    ring->isStatic = false;
    auto* zone = ring->AddComponent<platform::BoxCollider>();
    zone->set_isTrigger(true);
    // The size is multiplied by the ring's flat scale: 60 times 0.04 makes a zone 2.4 high, and
    // the width stays 6. Without that height the zone would be as thin as the ring itself.
    zone->set_size(Vector3(1.0f, 60.0f, 1.0f));
    auto* quake = ring->AddComponent<CameraEvent>();
    quake->Type = CameraEvent::EventType::Effect;
    quake->CameraEffect = CameraEffects::Type::Earthquake;
    // The enemies.
    GameObject* spawner = GameObject::Create("ZombieSpawner");
    auto* spawn = spawner->AddComponent<ZombieSpawner>();
    spawn->ZombiePrefab = ZombieTemplate();
    spawn->WormPrefab = WormTemplate();
    // Lets the spawner go on adding enemies after the first round, up to its limit.
    spawn->spawnHell = true;
    const Vector3 points[] = {{25, 0, 25}, {-25, 0, 25}, {25, 0, -25}, {-25, 0, -25}, {0, 0, 30}, {30, 0, 0}};
    for (const Vector3& p : points) {
        GameObject* at = GameObject::Create("SpawnPoint");
        at->transform()->SetParent(spawner->transform(), false);
        // Set after the parent is assigned, so the point is a place in the world whatever the
        // spawner's own position.
        at->transform()->set_position(p);
        spawn->Points.push_back(at->transform());
    }
}

}  // namespace camera_demo
