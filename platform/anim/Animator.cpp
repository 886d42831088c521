/*
 * Runs animator controllers: each frame or physics step the system ticks its registered animators,
 * and each tick steps the state machine of every layer, samples the clips, writes the pose and
 * root motion, then fires clip events. Calls such as Play and CrossFade only leave a request on a
 * layer, which the next tick takes up. Parameters live in a map keyed by name hash, with a version
 * number that lets a layer skip transition checks while nothing has changed. State callbacks run
 * inside the tick, so a controller swapped in by one is held back until the tick ends.
 * Controllers, parameters and behaviour copies are reset in place, so reusing an animator mostly
 * reuses its storage.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cassert>
#include <limits>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/anim/detail/AnimatorSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"

namespace platform {

int AnimatorStringToHash(std::string_view name) {
    // FNV-1a: stable across runs, so hashes may be kept in static fields.
    uint32_t h = 2166136261u;
    // Read as unsigned bytes: a byte above 127 in a signed char would sign-extend and flip the
    // upper 24 bits too, giving a different hash on platforms where char is signed. The
    // multiplication wraps modulo 2^32 by design of the hash.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// ---- system ----

AnimatorSystem& AnimatorSystem::Instance() {
    // Created on first use and not deleted, so an animator destroyed during program exit can still
    // call Remove on it.
    static AnimatorSystem* s = [] {
        auto* a = new AnimatorSystem();
        Engine::Instance().AddSystem(a);
        return a;
    }();
    return *s;
}

// An animator's systemSlot_ is its index in animators_, or -1 when it is not listed. Add and
// Remove keep that true, which makes both constant-time and lets either be called twice without
// effect.
void AnimatorSystem::Add(Animator* a) {
    if (a->systemSlot_ >= 0) return;
    a->systemSlot_ = static_cast<int>(animators_.size());
    animators_.push_back(a);
    // The frame's copy grows with the list, not at the next frame's copy of one animator more.
    if (batch_.capacity() < animators_.capacity()) batch_.reserve(animators_.capacity());
}

void AnimatorSystem::Remove(Animator* a) {
    if (a->systemSlot_ < 0) return;
    size_t i = static_cast<size_t>(a->systemSlot_);
    assert(i < animators_.size() && animators_[i] == a && "stale animator slot");
    // The last animator fills the gap, so the list does not keep its order: removing A from A, B,
    // C leaves C, B. Its slot must be updated with it, or its own removal would take out the wrong
    // entry.
    animators_[i] = animators_.back();
    animators_[i]->systemSlot_ = static_cast<int>(i);
    animators_.pop_back();
    // Must come last: when the removed animator is itself the last entry, the line that renumbers
    // the moved one has just written its old slot back.
    a->systemSlot_ = -1;
}

void AnimatorSystem::Run(bool physics, float dt, float unscaledDt) {
    // A copy: callbacks may enable, disable or destroy animators.
    batch_.assign(animators_.begin(), animators_.end());
    // The camera's position is read once per run, so all the animators of this run measure their
    // distance from the same point.
    const Camera* view = Camera::main();
    hasViewPoint_ = view != nullptr;
    if (view) viewPoint_ = view->transform()->position();
    for (Animator* a : batch_) {
        // An earlier callback in this run may have taken this animator off the list. One added
        // during the run is not in the copy and waits for the next run.
        if (a->systemSlot_ < 0) continue;
        bool wantsPhysics = a->updateMode == AnimatorUpdateMode::AnimatePhysics;
        // Each animator is served by just one of the two passes: physics-mode ones by
        // OnPhysicsStep, the others by OnAfterUpdate. Without this test it would advance twice in
        // frames that hold a physics step.
        if (wantsPhysics != physics) continue;
        float step = a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : dt;
        // Caught per animator, so one that throws is logged and the rest of the batch still gets
        // its tick.
        try {
            a->Tick(step);
        } catch (const std::exception& e) {
            Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
        }
    }
}

// Works as Add does but indexes legacy_, so an Animation's slot means nothing in animators_.
void AnimatorSystem::AddLegacy(Animation* a) {
    if (a->systemSlot_ >= 0) return;
    a->systemSlot_ = static_cast<int>(legacy_.size());
    legacy_.push_back(a);
}

void AnimatorSystem::RemoveLegacy(Animation* a) {
    if (a->systemSlot_ < 0) return;
    size_t i = static_cast<size_t>(a->systemSlot_);
    assert(i < legacy_.size() && legacy_[i] == a && "stale animation slot");
    legacy_[i] = legacy_.back();
    legacy_[i]->systemSlot_ = static_cast<int>(i);
    legacy_.pop_back();
    a->systemSlot_ = -1;
}

void AnimatorSystem::OnPhysicsStep(float dt) { Run(true, dt, dt); }
void AnimatorSystem::OnAfterUpdate() {
    Run(false, Time::deltaTime(), Time::unscaledDeltaTime());
    // Copied only after the animators have run, so components that their callbacks enabled or
    // disabled are already accounted for.
    legacyBatch_.assign(legacy_.begin(), legacy_.end());
    float dt = Time::deltaTime();
    for (Animation* a : legacyBatch_) {
        if (a->systemSlot_ < 0) continue;
        try {
            a->Advance(dt);
        } catch (const std::exception& e) {
            Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
        }
    }
}
void AnimatorSystem::OnReset() {
    // Only the per-frame copies are dropped. The registered lists stay, since their entries leave
    // through Remove and RemoveLegacy.
    batch_.clear();
    legacyBatch_.clear();
}

namespace {
// Joins the frame at start-up so animators never miss their first frame.
const bool kJoined = (AnimatorSystem::Instance(), true);
}  // namespace

// ---- life cycle ----

Animator::Animator(const Animator& o)
    : Behaviour(o),
      speed(o.speed),
      applyRootMotion(o.applyRootMotion),
      updateMode(o.updateMode),
      cullingMode(o.cullingMode),
      fireEvents(o.fireEvents),
      lagPoseBeyond(o.lagPoseBeyond),
      controller_(o.controller_),
      humanoidMap_(o.humanoidMap_),
      params_(o.params_) {
    // The copy shares the controller and bone map but owns its parameter values. Its layers are
    // built afresh, so it enters the default states at its first tick instead of continuing where
    // the source stands.
    ResetLayers();
    InstantiateBehaviours();
}

Animator::~Animator() { AnimatorSystem::Instance().Remove(this); }

// An animator switched off with its object forgets where it was: back with the object it starts
// again from the default states with the parameters' defaults (a body put back after lying as a
// ragdoll leaves no state half played). One only disabled keeps its state and parameters.
void Animator::Internal_Enable() {
    // While this animator's own tick runs, a restart would clear the layers that tick is stepping
    // through. The flag then stays set and the restart happens at a later enable.
    if (restartOnEnable_ && !evaluating_) {
        restartOnEnable_ = false;
        RestartFromDefaults();
    }
    AnimatorSystem::Instance().Add(this);
}
void Animator::Internal_Disable() {
    AnimatorSystem::Instance().Remove(this);
    if (const GameObject* go = gameObject(); go && !go->activeInHierarchy()) restartOnEnable_ = true;
}
void Animator::Internal_Destroy() { AnimatorSystem::Instance().Remove(this); }

// ---- parameters ----

Animator::Param& Animator::Slot(int id, AnimatorControllerParameterType type) {
    // Finds or creates the parameter and gives it the type of the setter in use. SetFloat on an
    // Int parameter therefore turns it into a Float, after which GetInteger answers 0. Creation
    // and retyping both raise the version, because either can change the outcome of a condition.
    auto it = params_.find(id);
    if (it == params_.end()) {
        if (!spareParams_.empty()) {
            auto node = std::move(spareParams_.back());
            // A map node set aside by ApplyControllerNow is reused with a new key, which saves an
            // allocation. Its value is overwritten first so nothing of the former parameter shows
            // through.
            spareParams_.pop_back();
            node.key() = id;
            node.mapped() = Param{};
            it = params_.insert(std::move(node)).position;
        } else {
            it = params_.emplace(id, Param{}).first;
        }
        ++paramsVersion_;
    }
    if (it->second.type != type) {
        it->second.type = type;
        ++paramsVersion_;
    }
    return it->second;
}

const Animator::Param* Animator::Find(int id) const {
    auto it = params_.find(id);
    return it == params_.end() ? nullptr : &it->second;
}

// Reads any parameter as a number, for speed multipliers and cycle offsets: bools and triggers
// count as 1 or 0, and an unknown id as 0.
float Animator::ParamValue(int id) const {
    const Param* p = Find(id);
    if (!p) return 0.0f;
    switch (p->type) {
        case AnimatorControllerParameterType::Float: return p->f;
        case AnimatorControllerParameterType::Int: return static_cast<float>(p->i);
        default: return p->b ? 1.0f : 0.0f;
    }
}

// The three SetValue overloads are the way setters write a value. They raise paramsVersion_ only
// on a real change, so setting the same value every frame keeps quiet layers quiet, while a write
// that bypasses them without raising it could leave a layer blind to a transition that has become
// possible.
void Animator::SetValue(bool& field, bool v) {
    if (field == v) return;
    field = v;
    ++paramsVersion_;
}
void Animator::SetValue(int& field, int v) {
    if (field == v) return;
    field = v;
    ++paramsVersion_;
}
void Animator::SetValue(float& field, float v) {
    // Bit for bit, so a NaN or a zero's sign counts as a change too.
    if (std::memcmp(&field, &v, sizeof v) == 0) return;
    field = v;
    ++paramsVersion_;
}

void Animator::SetBool(int id, bool v) { SetValue(Slot(id, AnimatorControllerParameterType::Bool).b, v); }
bool Animator::GetBool(int id) const {
    const Param* p = Find(id);
    return p && (p->type == AnimatorControllerParameterType::Bool || p->type == AnimatorControllerParameterType::Trigger) && p->b;
}
void Animator::SetInteger(int id, int v) { SetValue(Slot(id, AnimatorControllerParameterType::Int).i, v); }
int Animator::GetInteger(int id) const {
    const Param* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Int ? p->i : 0;
}
void Animator::SetFloat(int id, float v) {
    Param& p = Slot(id, AnimatorControllerParameterType::Float);
    SetValue(p.f, v);
    p.velocity = 0.0f;
}
// Moves the value towards v a little per call, so it must be called every frame to arrive. The
// velocity kept in the parameter carries the smoothing from call to call; an undamped set clears
// it so the next damped one starts from rest.
void Animator::SetFloat(int id, float v, float dampTime, float deltaTime) {
    Param& p = Slot(id, AnimatorControllerParameterType::Float);
    if (dampTime <= 0.0f) {
        SetValue(p.f, v);
        p.velocity = 0.0f;
        return;
    }
    SetValue(p.f, Maths::SmoothDamp(p.f, v, p.velocity, dampTime, std::numeric_limits<float>::infinity(), deltaTime));
}
float Animator::GetFloat(int id) const {
    const Param* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Float ? p->f : 0.0f;
}
// The trigger stays set until a transition that tests it is taken or ResetTrigger is called, so
// one set in the middle of a blend can still act after it.
void Animator::SetTrigger(int id) { SetValue(Slot(id, AnimatorControllerParameterType::Trigger).b, true); }
void Animator::ResetTrigger(int id) { SetValue(Slot(id, AnimatorControllerParameterType::Trigger).b, false); }
bool Animator::IsTriggerSet(int id) const {
    const Param* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Trigger && p->b;
}
// Touches triggers only and does not create a parameter. ConsumeTriggers can thus pass it the
// parameter of every If condition, and a Bool tested the same way keeps its value.
bool Animator::ConsumeTrigger(int id) {
    auto it = params_.find(id);
    if (it == params_.end() || it->second.type != AnimatorControllerParameterType::Trigger || !it->second.b) return false;
    SetValue(it->second.b, false);
    return true;
}

// ---- controller ----

void Animator::set_runtimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    // Only the latest controller asked for during a tick is kept; Tick applies it once its events
    // have been sent.
    if (evaluating_) {
        // Swapping while this animator's own callbacks run would pull the states from under them.
        pendingController_ = std::move(controller);
        controllerPending_ = true;
        return;
    }
    ApplyControllerNow(std::move(controller));
}

void Animator::ApplyControllerNow(std::shared_ptr<AnimatorController> controller) {
    // Compiled before anything below, since ResetLayers and InstantiateBehaviours read the
    // compiled layers. Problems are only warned about and the controller is used all the same.
    if (controller && !controller->compiled()) {
        std::vector<std::string> problems;
        controller->Compile(&problems);
        for (const std::string& p : problems) Debug::LogWarning(p);
    }
    controller_ = std::move(controller);
    // Every parameter back to the controller's defaults and nothing else kept. Done in place, since
    // a pooled person is given its controller again each time it is taken.
    for (auto it = params_.begin(); it != params_.end();) {
        // The next position is taken before extract, which invalidates the iterator to the node it
        // removes. With a null controller every parameter goes to the spare nodes.
        auto next = std::next(it);
        if (!controller_ || !controller_->FindParameter(it->first)) spareParams_.push_back(params_.extract(it));
        it = next;
    }
    ++paramsVersion_;
    if (controller_)
        for (const AnimatorControllerParameter& p : controller_->parameters) {
            Param& slot = Slot(StringToHash(p.name), p.type);
            slot.f = p.defaultFloat;
            slot.i = p.defaultInt;
            // A trigger starts unset whatever default the controller gives it; otherwise it could
            // fire a transition as soon as the controller is applied.
            slot.b = p.type == AnimatorControllerParameterType::Trigger ? false : p.defaultBool;
            slot.velocity = 0.0f;
        }
    // Marks the binding stale; the next tick binds the new controller before it steps any layer.
    bound_ = false;
    ResetLayers();
    InstantiateBehaviours();
}

void Animator::RestartFromDefaults() {
    // In place: a pooled person or the hero comes back this way many times.
    for (auto& [id, p] : params_) {
        // A parameter the controller does not declare, such as one created by a setter, keeps its
        // entry and type and goes back to zero. Unlike ApplyControllerNow, this leaves the binding
        // and the behaviour copies as they are.
        const AnimatorControllerParameter* own = controller_ ? controller_->FindParameter(id) : nullptr;
        p.f = own ? own->defaultFloat : 0.0f;
        p.i = own ? own->defaultInt : 0;
        p.b = own && own->type != AnimatorControllerParameterType::Trigger ? own->defaultBool : false;
        p.velocity = 0.0f;
    }
    ++paramsVersion_;
    ResetLayers();
}

// An empty path, a missing file and a damaged one all leave the animator without a controller.
// They differ only in the log: nothing, a warning or an error.
void Animator::set_controllerFile(const std::string& relative) {
    if (relative.empty()) {
        set_runtimeAnimatorController(nullptr);
        return;
    }
    std::string problem;
    bool missing = false;
    auto c = AnimationAssets::LoadController(relative, &problem, &missing);
    if (!c && missing) Debug::LogWarning(problem);
    else if (!c) Debug::LogError(problem);
    set_runtimeAnimatorController(std::move(c));
}

void Animator::set_humanoidMapFile(const std::string& relative) {
    if (relative.empty()) {
        set_humanoidMap(nullptr);
        return;
    }
    std::string problem;
    auto rig = AnimationAssets::LoadRig(relative, &problem);
    if (!rig) {
        Debug::LogError(problem);
        set_humanoidMap(nullptr);
        return;
    }
    // The animator gets a map of its own because the loaded rig is shared and read-only, while the
    // source path is written into the map on the next line.
    auto humanoidMap = std::make_shared<HumanoidMap>(rig->humanoidMap);
    humanoidMap->sourceFile = relative;
    set_humanoidMap(std::move(humanoidMap));
}

void Animator::set_humanoidMap(std::shared_ptr<HumanoidMap> humanoidMap) {
    humanoidMap_ = std::move(humanoidMap);
    bound_ = false;
}

// Starts the layers over but keeps the parameter values. Before a game object is attached only the
// reset happens, and the first tick does the binding.
void Animator::Rebind() {
    bound_ = false;
    ResetLayers();
    if (controller_ && gameObject()) Bind();
}

void Animator::ReserveBinding() {
    if (bound_ || !controller_ || !gameObject()) return;
    Bind();
    // Bound once ahead of time and then marked unbound again, so the first tick still binds
    // against the hierarchy as it stands then.
    bound_ = false;
}

// Runs through a full switch to the other controller and back, so that its parameters, layers and
// behaviour copies have been made once before play. Along the way this animator's own parameters
// and layers return to their defaults, so call it before setting anything. It does nothing during
// a tick, where the switch would clear layers in use.
void Animator::ReserveController(const std::shared_ptr<AnimatorController>& other) {
    if (!other || other == controller_ || !gameObject() || evaluating_) return;
    // Held in a local because the next call overwrites controller_, which may be the last
    // reference to it.
    std::shared_ptr<AnimatorController> own = controller_;
    ApplyControllerNow(other);
    Bind();
    ApplyControllerNow(std::move(own));
    ReserveBinding();
}

// Needs a compiled controller, as compiledLayers() and layers are read by the same index here.
// Every layer run is made anew, which also drops pending requests and layer weights set from code.
void Animator::ResetLayers() {
    layers_.clear();
    // Emptied in place, keeping their storage for the next samplings; buffers of layers the
    // controller lacks are set aside for one with more.
    ResizeKeeping(clipInfos_, spareClipInfos_, controller_ ? controller_->compiledLayers().size() : 0);
    for (ClipWeights& infos : clipInfos_) {
        infos.current.clear();
        infos.next.clear();
        // Room for a blend tree's clips, made now rather than at the first blend in play.
        infos.current.reserve(kClipInfosKept);
        infos.next.reserve(kClipInfosKept);
    }
    if (!controller_) return;
    const auto& cl = controller_->compiledLayers();
    layers_.resize(cl.size());
    for (size_t i = 0; i < cl.size(); ++i) {
        // The first layer is the base and starts at full weight whatever its defaultWeight says;
        // only the layers above it use theirs.
        layers_[i].weight = i == 0 ? 1.0f : controller_->layers[i].defaultWeight;
        layers_[i].current.state = -1;
        if (cl[i].defaultState >= 0) {
            // Entered at the first update, so behaviours hear it then.
            layers_[i].request = Request{true, cl[i].defaultState, kNoTime, -1.0f, false};
        }
    }
}

namespace {
// Gives this animator its own instance of a controller's behaviour, so that fields changed during
// play do not leak into other animators. The registry supplies the creation and assignment for the
// behaviour's real type.
std::shared_ptr<StateBehaviour> CopyBehaviour(const std::shared_ptr<StateBehaviour>& proto) {
    if (!proto) return nullptr;
    const StateBehaviour& source = *proto;
    // typeid on a reference yields the dynamic type, so the derived class is looked up here and
    // not StateBehaviour.
    const TypeInfo* t = TypeRegistry::Find(typeid(source));
    if (t && t->create && t->assign) {
        std::shared_ptr<void> made = t->create();
        // dynamic_cast to void gives the address of the complete object, which is what the type's
        // assign works on. The StateBehaviour base may lie at another address, hence the CastTo
        // that follows; the returned pointer refers to the base but owns the whole object.
        t->assign(made.get(), dynamic_cast<const void*>(proto.get()));
        if (void* base = t->CastTo(made.get(), TypeOf<StateBehaviour>()))
            return std::shared_ptr<StateBehaviour>(made, static_cast<StateBehaviour*>(base));
    }
    // A type the registry cannot copy is shared by the animators using the controller.
    return proto;
}
}  // namespace

// The same controller again (a pooled person taken): each copy is assigned from its template, which
// leaves it as a fresh copy would start, and the tables are refilled in their storage. False when
// the owned copies do not match the controller's behaviours; the caller then makes new ones.
bool Animator::ResetBehavioursInPlace() {
    // A weak reference is compared after lock(), so a controller that has been freed gives null
    // and cannot be mistaken for a new one at the same address.
    if (!controller_ || behavioursOf_.lock() != controller_) return false;
    const auto& cl = controller_->compiledLayers();
    size_t next = 0;
    auto reset = [&](const std::shared_ptr<StateBehaviour>& proto) -> StateBehaviour* {
        // `next` walks the owned copies in the order InstantiateBehaviours made them: per layer,
        // machines first and then states. The two methods must visit templates in the same order,
        // or copies would be assigned from the wrong ones.
        if (next >= ownedBehaviours_.size()) return nullptr;
        StateBehaviour* owned = ownedBehaviours_[next++].get();
        if (!owned || owned == proto.get()) return owned;  // shared by the animators
        const StateBehaviour& source = *proto;
        const TypeInfo* t = TypeRegistry::Find(typeid(source));
        // A copy of another type than its template cannot be assigned from it. The null returned
        // here makes the whole reset fail, and the caller then builds a new set.
        if (!t || !t->assign || typeid(*owned) != typeid(source)) return nullptr;
        t->assign(dynamic_cast<void*>(owned), dynamic_cast<const void*>(proto.get()));
        return owned;
    };
    stateBehaviours_.resize(cl.size());
    machineBehaviours_.resize(cl.size());
    for (size_t li = 0; li < cl.size(); ++li) {
        const CompiledLayer& L = cl[li];
        auto& machines = machineBehaviours_[li];
        machines.resize(L.machines.size());
        for (size_t m = 0; m < L.machines.size(); ++m) {
            machines[m].clear();
            for (const auto& proto : L.machines[m].machine->behaviours) {
                if (!proto) continue;
                StateBehaviour* b = reset(proto);
                if (!b) return false;
                machines[m].push_back(b);
            }
        }
        auto& states = stateBehaviours_[li];
        states.resize(L.states.size());
        for (size_t st = 0; st < L.states.size(); ++st) {
            states[st].clear();
            for (const auto& proto : L.states[st].state->behaviours) {
                if (!proto) continue;
                StateBehaviour* b = reset(proto);
                if (!b) return false;
                states[st].push_back(b);
            }
            // After its own behaviours a state lists those of the machines around it, from the
            // innermost outwards, so CallBehaviours has a single list to go through.
            for (int m = L.states[st].machine; m >= 0; m = L.machines[static_cast<size_t>(m)].parent)
                for (StateBehaviour* b : machines[static_cast<size_t>(m)]) states[st].push_back(b);
        }
    }
    // Copies left over mean the controller now has fewer behaviours than when they were made, so
    // the set does not fit.
    return next == ownedBehaviours_.size();
}

// The four members only make sense together: the tables hold raw pointers into the owned copies,
// and `of` tells which controller they belong to. Swapping moves them as a unit without copying.
void Animator::SwapBehaviourSet(BehaviourSet& kept) {
    std::swap(stateBehaviours_, kept.states);
    std::swap(machineBehaviours_, kept.machines);
    std::swap(ownedBehaviours_, kept.owned);
    std::swap(behavioursOf_, kept.of);
}

void Animator::InstantiateBehaviours() {
    if (ResetBehavioursInPlace()) return;
    // The set just left is kept, the latest first; the controller of a kept one may be coming back.
    // Without one for this controller, the oldest kept set makes room and is made over.
    size_t found = keptBehaviours_.size() - 1;
    for (size_t i = 0; i < keptBehaviours_.size(); ++i)
        if (controller_ && keptBehaviours_[i].of.lock() == controller_) {
            found = i;
            break;
        }
    // Brings the chosen set to the front and moves the ones before it back by one; the swap then
    // leaves the current set in front. With A, B, C kept and D current, asking for B gives B in
    // use and D, A, C kept. Asking for an unknown E takes C's place and keeps D, A, B.
    std::rotate(keptBehaviours_.begin(), keptBehaviours_.begin() + static_cast<std::ptrdiff_t>(found),
                keptBehaviours_.begin() + static_cast<std::ptrdiff_t>(found) + 1);
    SwapBehaviourSet(keptBehaviours_.front());
    if (ResetBehavioursInPlace()) return;
    // From here the set taken over is rebuilt for this controller. The tables are cleared before
    // the owned copies, so no table points at a freed behaviour.
    behavioursOf_ = controller_;
    stateBehaviours_.clear();
    machineBehaviours_.clear();
    ownedBehaviours_.clear();
    if (!controller_) return;
    const auto& cl = controller_->compiledLayers();
    stateBehaviours_.resize(cl.size());
    machineBehaviours_.resize(cl.size());
    for (size_t li = 0; li < cl.size(); ++li) {
        const CompiledLayer& L = cl[li];
        auto& machines = machineBehaviours_[li];
        machines.resize(L.machines.size());
        for (size_t m = 0; m < L.machines.size(); ++m)
            for (const auto& proto : L.machines[m].machine->behaviours)
                if (auto b = CopyBehaviour(proto)) {
                    ownedBehaviours_.push_back(b);
                    machines[m].push_back(b.get());
                }
        // Filled after the machines, since each state's list also takes the pointers just stored
        // for its enclosing machines.
        auto& states = stateBehaviours_[li];
        states.resize(L.states.size());
        for (size_t s = 0; s < L.states.size(); ++s) {
            for (const auto& proto : L.states[s].state->behaviours)
                if (auto b = CopyBehaviour(proto)) {
                    ownedBehaviours_.push_back(b);
                    states[s].push_back(b.get());
                }
            for (int m = L.states[s].machine; m >= 0; m = L.machines[static_cast<size_t>(m)].parent)
                for (StateBehaviour* b : machines[static_cast<size_t>(m)]) states[s].push_back(b);
        }
    }
}

// The common guard for layer numbers: null without a controller or outside its layers. The state
// queries build on it and answer with a neutral value instead of failing.
const CompiledLayer* Animator::Layer(int layer) const {
    if (!controller_ || layer < 0 || static_cast<size_t>(layer) >= controller_->compiledLayers().size()) return nullptr;
    return &controller_->compiledLayers()[static_cast<size_t>(layer)];
}

int Animator::layerCount() const { return controller_ ? static_cast<int>(controller_->layers.size()) : 0; }
std::string Animator::GetLayerName(int layer) const {
    return Layer(layer) ? controller_->layers[static_cast<size_t>(layer)].name : std::string();
}
int Animator::GetLayerIndex(std::string_view name) const {
    for (int i = 0; i < layerCount(); ++i)
        if (controller_->layers[static_cast<size_t>(i)].name == name) return i;
    return -1;
}
float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < layers_.size() ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}
void Animator::SetLayerWeight(int layer, float weight) {
    // Clamped to 0 to 1, and ignored for a layer that does not exist. The value holds until the
    // layers are reset, for instance by a new controller or Rebind.
    if (layer >= 0 && static_cast<size_t>(layer) < layers_.size())
        layers_[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---- state queries ----

float Animator::MotionLength(const Motion* m) const {
    if (!m) return 0.0f;
    if (!m->isBlendTree()) return m->clipAsset ? m->clipAsset->length : 0.0f;
    // The weighted lengths of the children at the current parameters.
    size_t base = scratch_.size();
    // scratch_ serves as a stack shared by nested calls: the weights of this tree lie from `base`
    // upwards and a child tree puts its own above them. They are read by index, because a nested
    // call may grow the vector and move it.
    auto& self = const_cast<Animator&>(*this);
    self.MotionWeights(*m, base);
    float len = 0.0f;
    for (size_t i = 0; i < m->children.size(); ++i) {
        float w = scratch_[base + i];
        if (w <= 0.0f) continue;
        // A zero time scale counts as 1, which avoids a division by zero, and a negative one as
        // its size, since playing backwards takes just as long.
        float ts = m->children[i].timeScale != 0.0f ? std::fabs(m->children[i].timeScale) : 1.0f;
        len += w * MotionLength(m->children[i].motion.get()) / ts;
    }
    self.scratch_.resize(base);
    return len;
}

float Animator::StateLength(int layer, int state) const {
    const CompiledLayer* L = Layer(layer);
    if (!L || state < 0) return 0.0f;
    return MotionLength(L->states[static_cast<size_t>(state)].state->motion.get());
}

float Animator::StateSpeed(int layer, int state) const {
    const CompiledLayer* L = Layer(layer);
    if (!L || state < 0) return 0.0f;
    const CompiledState& s = L->states[static_cast<size_t>(state)];
    float v = s.state->speed;
    // The parameter multiplies the state's own speed. A hash of 0 means none is used, while a
    // parameter that does not exist reads as 0 and holds the state still.
    if (s.speedHash) v *= ParamValue(s.speedHash);
    return v;
}

bool Animator::StateMirror(int layer, int state) const {
    const CompiledLayer* L = Layer(layer);
    if (!L || state < 0) return false;
    const CompiledState& s = L->states[static_cast<size_t>(state)];
    // The parameter, when there is one, replaces the state's own mirror setting; the two are not
    // combined.
    return s.mirrorHash ? GetBool(s.mirrorHash) : s.state->mirror;
}

AnimatorStateSnapshot Animator::InfoOf(int layer, const Play_& p) const {
    AnimatorStateSnapshot info;
    const CompiledLayer* L = Layer(layer);
    if (!L || p.state < 0) return info;
    const CompiledState& s = L->states[static_cast<size_t>(p.state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.shortNameHash;
    info.tagHash = s.tagHash;
    // Counted in cycles and not wrapped, so for a looping state with a length 2.3 means 30 percent
    // into its third round.
    info.normalizedTime = p.time;
    info.length = StateLength(layer, p.state);
    info.speed = s.state->speed;
    info.speedMultiplier = s.speedHash ? ParamValue(s.speedHash) : 1.0f;
    const Motion* m = s.state->motion.get();
    while (m && m->isBlendTree() && m->children[0].motion) m = m->children[0].motion.get();
    info.loop = m && m->clipAsset && m->clipAsset->loop;
    return info;
}

AnimatorStateSnapshot Animator::GetCurrentStateSnapshot(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
    return InfoOf(layer, layers_[static_cast<size_t>(layer)].current);
}

AnimatorStateSnapshot Animator::GetNextStateSnapshot(int layer) const {
    // The transition check matters because run.next keeps its last contents after a blend ends and
    // would otherwise be reported as still coming.
    if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || !layers_[static_cast<size_t>(layer)].inTransition) return {};
    return InfoOf(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < layers_.size() && layers_[static_cast<size_t>(layer)].inTransition;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
    AnimatorTransitionInfo info;
    if (!IsInTransition(layer)) return info;
    const LayerRun& run = layers_[static_cast<size_t>(layer)];
    // A blend started by CrossFade has no transition behind it, so its hashes stay at their
    // defaults while duration and progress are still filled in.
    if (run.transition) {
        info.fullPathHash = run.transition->fullPathHash;
        info.nameHash = run.transition->nameHash;
        info.userNameHash = run.transition->userNameHash;
        info.anyState = run.transition->anyState;
    }
    // The running duration is kept in seconds. For a transition given in cycles it is turned back
    // by the source state's length: 0.5 s over a 2 s state reports 0.25.
    info.duration = run.durationFixed ? run.duration : (StateLength(layer, run.current.state) > 0 ? run.duration / StateLength(layer, run.current.state) : 0.0f);
    info.durationUnit = run.durationFixed ? DurationUnit::Fixed : DurationUnit::Normalized;
    info.normalizedTime = run.duration > 0.0f ? std::clamp(run.elapsed / run.duration, 0.0f, 1.0f) : 1.0f;
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= clipInfos_.size()) return {};
    return clipInfos_[static_cast<size_t>(layer)].current;
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= clipInfos_.size()) return {};
    return clipInfos_[static_cast<size_t>(layer)].next;
}

bool Animator::HasState(int layer, int stateHash) const {
    int s;
    return FindStateLayer(stateHash, layer, s) >= 0;
}

// A negative layer searches all of them, in order. Within each layer full paths are tried before
// short names, so a short name that matches in layer 0 wins over a full path in layer 1.
int Animator::FindStateLayer(int stateHash, int layer, int& outState) const {
    outState = -1;
    if (!controller_) return -1;
    const auto& cl = controller_->compiledLayers();
    for (size_t li = 0; li < cl.size(); ++li) {
        if (layer >= 0 && static_cast<size_t>(layer) != li) continue;
        const auto& states = cl[li].states;
        for (size_t s = 0; s < states.size(); ++s)
            if (states[s].fullPathHash == stateHash) {
                outState = static_cast<int>(s);
                return static_cast<int>(li);
            }
        for (size_t s = 0; s < states.size(); ++s)
            if (states[s].shortNameHash == stateHash) {
                outState = static_cast<int>(s);
                return static_cast<int>(li);
            }
    }
    return -1;
}

// ---- requests ----

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    int state;
    int li = FindStateLayer(stateHash, layer, state);
    if (li < 0) {
        Debug::LogWarning("Animator.Play: state could not be found");
        return;
    }
    // Nothing changes until the next tick, and a later request on the same layer replaces this
    // one. The duration of -1 tells StepLayer to cut to the state instead of blending.
    layers_[static_cast<size_t>(li)].request = Request{true, state, normalizedTime, -1.0f, false};
}

void Animator::PlayInFixedTime(int stateHash, int layer, float fixedTime) {
    int state;
    int li = FindStateLayer(stateHash, layer, state);
    if (li < 0) {
        Debug::LogWarning("Animator.PlayInFixedTime: state could not be found");
        return;
    }
    layers_[static_cast<size_t>(li)].request = Request{true, state, fixedTime, -1.0f, true};
}

void Animator::CrossFade(int stateHash, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int state;
    int li = FindStateLayer(stateHash, layer, state);
    if (li < 0) {
        Debug::LogWarning("Animator.CrossFade: state could not be found");
        return;
    }
    // Raised to at least 0, because a negative duration is the mark of a Play request. The
    // duration is a fraction of the source state's length, so its seconds are known only when the
    // blend starts.
    layers_[static_cast<size_t>(li)].request = Request{true, state, normalizedTimeOffset, std::max(0.0f, normalizedDuration), false};
}

void Animator::CrossFadeInFixedTime(int stateHash, float seconds, int layer, float fixedTimeOffset) {
    int state;
    int li = FindStateLayer(stateHash, layer, state);
    if (li < 0) {
        Debug::LogWarning("Animator.CrossFadeInFixedTime: state could not be found");
        return;
    }
    // The last field marks both numbers as seconds; StepLayer turns the offset into cycles using
    // the length of the requested state.
    layers_[static_cast<size_t>(li)].request = Request{true, state, fixedTimeOffset, std::max(0.0f, seconds), true};
}

// ---- state machine ----

bool Animator::ConditionsHold(const CompiledTransition& t) const {
    // All conditions must hold, and an empty list holds. A parameter that does not exist passes
    // IfNot and NotEqual and fails the other modes.
    for (const CompiledCondition& c : t.conditions) {
        const Param* p = Find(c.parameter);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p && p->b; break;
            case AnimatorConditionMode::IfNot: ok = !(p && p->b); break;
            case AnimatorConditionMode::Greater:
                ok = p && (p->type == AnimatorControllerParameterType::Int ? p->i > c.threshold : p->f > c.threshold);
                break;
            case AnimatorConditionMode::Less:
                ok = p && (p->type == AnimatorControllerParameterType::Int ? p->i < c.threshold : p->f < c.threshold);
                break;
            // The threshold is a float cut to a whole number before the comparison, so 2.9 matches
            // 2.
            case AnimatorConditionMode::Equals: ok = p && p->i == static_cast<int>(c.threshold); break;
            case AnimatorConditionMode::NotEqual: ok = !p || p->i != static_cast<int>(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const CompiledTransition& t) {
    for (const CompiledCondition& c : t.conditions)
        if (c.mode == AnimatorConditionMode::If) ConsumeTrigger(c.parameter);
}

// Tells whether the update from prevTime to time reached the transition's exit time, both counted
// in cycles.
bool Animator::ExitTimeReached(const CompiledTransition& t, const Play_& p) const {
    if (!t.source->hasExitTime) return true;
    float e = t.source->exitTime;
    // An exit time of one cycle or more is a single point, and it stays reached from then on.
    if (e >= 1.0f) return p.time >= e;
    // Below one cycle the exit time comes round on every cycle: did this update pass one?
    float k = std::floor(p.time - e);
    // The latest passing of the exit time at or before now. With 0.75 and a step from 1.70 to
    // 1.80, k is 1 and the mark 1.75, which lies inside the step. At time 0.5 the mark would be
    // -0.25, before the state began, so nothing has been passed.
    float mark = k + e;
    if (mark < 0.0f) return false;
    return p.prevTime < mark && mark <= p.time;
}

// Returns the first transition that may fire, any-state ones before the state's own, so list order
// is priority. `below` limits the search to the first entries of the state's list, with -1 for no
// limit. outTimed reports whether one of those looked at depends on time, meaning a failed search
// may succeed later without a parameter change.
const CompiledTransition* Animator::FindTransition(int layer, const LayerRun& run, const Play_& from, bool anyState,
                                                   int below, bool* outTimed) const {
    bool timed = false;
    const CompiledTransition* found = nullptr;
    const CompiledLayer* L = Layer(layer);
    if (L && from.state >= 0) {
        if (anyState)
            for (const CompiledTransition& t : L->anyState) {
                if (t.destination < 0) continue;
                if (t.source->conditions.empty() && !t.source->hasExitTime) continue;  // would fire forever
                // Besides the current state, the destination of a running blend counts as self.
                // Otherwise an any-state transition whose condition stays true could enter its
                // target again and again.
                if (!t.source->canTransitionToSelf && (t.destination == run.current.state || (run.inTransition && t.destination == run.next.state)))
                    continue;
                timed = timed || t.source->hasExitTime;
                if (ConditionsHold(t) && ExitTimeReached(t, from)) {
                    found = &t;
                    break;
                }
            }
        const auto& list = L->states[static_cast<size_t>(from.state)].transitions;
        int limit = below >= 0 ? below : static_cast<int>(list.size());
        for (int i = 0; !found && i < limit; ++i) {
            const CompiledTransition& t = list[static_cast<size_t>(i)];
            if (t.source->conditions.empty() && !t.source->hasExitTime) continue;  // would fire forever
            timed = timed || t.source->hasExitTime;
            if (ConditionsHold(t) && ExitTimeReached(t, from)) found = &t;
        }
    }
    if (outTimed) *outTimed = timed;
    return found;
}

// Finds where a transition without a destination leads. The result can be -1 when the layer has no
// default state, so callers test it before starting a transition.
int Animator::ResolveExit(int layer, const CompiledTransition& t) const {
    const CompiledLayer* L = Layer(layer);
    if (t.exitMachine >= 0) {
        // An exit from a sub-machine takes that machine's exit transitions; from the top machine
        // (or when none holds) the layer starts over at its default state.
        for (int m = t.exitMachine; m >= 0; m = L->machines[static_cast<size_t>(m)].parent) {
            if (L->machines[static_cast<size_t>(m)].parent < 0) break;
            for (const CompiledTransition& et : L->machines[static_cast<size_t>(m)].exitTransitions)
                if (ConditionsHold(et) && et.destination >= 0) return et.destination;
            break;
        }
    }
    return L->defaultState;
}

// `kind` is 0 for enter, 1 for update and 2 for exit. An exception is caught for each behaviour,
// so the others on the list are still called.
void Animator::CallBehaviours(int layer, int state, int kind, const AnimatorStateSnapshot& info) {
    if (state < 0 || static_cast<size_t>(layer) >= stateBehaviours_.size()) return;
    // A copy of the list pointer set: a callback may swap the controller (deferred) but not the list.
    const auto& list = stateBehaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    for (size_t i = 0; i < list.size(); ++i) {
        StateBehaviour* b = list[i];
        try {
            if (kind == 0) b->OnStateEnter(this, info, layer);
            else if (kind == 1) b->OnStateUpdate(this, info, layer);
            else b->OnStateExit(this, info, layer);
        } catch (const std::exception& e) {
            Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
        }
    }
}

// Tells machine behaviours which sub-machines are left and entered between two states. Machines
// around both states hear nothing: going from A/B to A/C exits B and enters C, with A untouched. A
// state of -1 stands for none.
void Animator::MachineChange(int layer, int fromState, int toState) {
    const CompiledLayer* L = Layer(layer);
    if (!L || static_cast<size_t>(layer) >= machineBehaviours_.size()) return;
    auto chainHas = [&](int state, int machine) {
        if (state < 0) return false;
        for (int m = L->states[static_cast<size_t>(state)].machine; m >= 0; m = L->machines[static_cast<size_t>(m)].parent)
            if (m == machine) return true;
        return false;
    };
    auto call = [&](int m, bool enter) {
        for (StateBehaviour* b : machineBehaviours_[static_cast<size_t>(layer)][static_cast<size_t>(m)]) {
            try {
                if (enter) b->OnStateMachineEnter(this, L->machines[static_cast<size_t>(m)].pathHash);
                else b->OnStateMachineExit(this, L->machines[static_cast<size_t>(m)].pathHash);
            } catch (const std::exception& e) {
                Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
            }
        }
    };
    // Leaving: innermost first. The layer's top machine is never left.
    if (fromState >= 0)
        for (int m = L->states[static_cast<size_t>(fromState)].machine; m > 0; m = L->machines[static_cast<size_t>(m)].parent)
            if (!chainHas(toState, m)) call(m, false);
    if (toState >= 0) {
        int chain[32];
        int n = 0;
        for (int m = L->states[static_cast<size_t>(toState)].machine; m > 0 && n < 32; m = L->machines[static_cast<size_t>(m)].parent)
            chain[n++] = m;
        // The chain was gathered from the innermost machine outwards, so walking it backwards
        // enters the outer ones first.
        for (int i = n - 1; i >= 0; --i)
            if (!chainHas(fromState, chain[i])) call(chain[i], true);
    }
}

// Freezes the pose last shown by a layer, so that a blend which is cut short can go on from what
// was on screen. Without a last pose the flag is cleared.
void Animator::Snapshot(int layer) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    if (static_cast<size_t>(layer) >= lastAcc_.size() || lastAcc_[static_cast<size_t>(layer)].empty()) {
        run.fromSnapshot = false;
        return;
    }
    // The blend's last pose, each channel normalised to full weight where it had any.
    std::vector<Acc>& snap = snapshot_[static_cast<size_t>(layer)];
    snap = lastAcc_[static_cast<size_t>(layer)];
    // Values are stored as sums times weight: a position of 6 at weight 0.5 is held as 3 and
    // becomes 6 at weight 1. A channel with zero weight has no value and is left so, which also
    // avoids dividing by zero.
    for (Acc& a : snap) {
        if (a.wp > 0.0f) a.position = a.position / a.wp, a.wp = 1.0f;
        if (a.wr > 0.0f) a.rotation = NormalizeOrIdentity(a.rotation), a.wr = 1.0f;
        if (a.ws > 0.0f) a.scale = a.scale / a.ws, a.ws = 1.0f;
    }
    run.fromSnapshot = true;
}

void Animator::EnterState(int layer, Play_& p, int state, float time) {
    p.state = state;
    // With both times equal, nothing before the starting point counts as passed: a state entered
    // at 0.8 does not trigger an exit time of 0.75 until 1.75.
    p.time = p.prevTime = time;
    p.mirror = StateMirror(layer, state);
    p.enteredNow = true;
    p.firstUpdate = true;
    // Called after the fields are set, so the callback's info already describes the state being
    // entered.
    CallBehaviours(layer, state, 0, InfoOf(layer, p));
}

void Animator::ExitState(int layer, Play_& p) {
    if (p.state < 0) return;
    CallBehaviours(layer, p.state, 2, InfoOf(layer, p));
}

void Animator::StartTransition(int layer, const CompiledTransition* t, int destination, float duration, bool fixed,
                               float offsetNormalized) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    const CompiledLayer* L = Layer(layer);
    // From here on the duration is in seconds: 0.25 of a 2 s source state is 0.5 s. A source
    // without length gives 0 and so an immediate cut.
    float seconds = fixed ? duration : duration * StateLength(layer, run.current.state);
    const CompiledState& dst = L->states[static_cast<size_t>(destination)];
    float start = offsetNormalized;
    if (dst.cycleOffsetHash) start += ParamValue(dst.cycleOffsetHash);
    else start += dst.state->cycleOffset;
    if (seconds <= 0.0f || run.current.state < 0) {
        // No blend: the destination replaces the source at once.
        int from = run.current.state;
        if (run.inTransition) {
            ExitState(layer, run.next);
        }
        ExitState(layer, run.current);
        run.inTransition = false;
        run.transition = nullptr;
        run.fromSnapshot = false;
        // Callbacks on a cut come in the order state exit, machine exit, machine enter, state
        // enter. `from` was saved before the exit callbacks ran.
        MachineChange(layer, from, destination);
        EnterState(layer, run.current, destination, start);
        return;
    }
    run.transition = t;
    run.inTransition = true;
    run.elapsed = 0.0f;
    run.duration = seconds;
    run.durationFixed = fixed;
    // In a blend the machine callbacks come at its start, together with the destination's enter.
    // The source state hears its exit only when the blend ends or gives way.
    MachineChange(layer, run.current.state, destination);
    EnterState(layer, run.next, destination, start);
}

// One update of a layer, in fixed order: requests from code, clocks, the end or interruption of a
// blend, new transitions, then OnStateUpdate. Transitions are tested after the clocks because exit
// times look at the span just played.
void Animator::StepLayer(int layer, float dt) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    const CompiledLayer* L = Layer(layer);
    if (!L || L->states.empty()) return;
    run.current.enteredNow = run.next.enteredNow = false;

    // Requests from code.
    if (run.request.active) {
        // Copied and cleared before it is carried out, so a Play or CrossFade made by a callback
        // below is a new request for the next tick and is not wiped.
        Request rq = run.request;
        run.request.active = false;
        float length = StateLength(layer, rq.state);
        auto toNormalized = [&](float t) { return rq.fixed ? (length > 0.0f ? t / length : 0.0f) : t; };
        if (rq.duration < 0.0f) {
            // Playing the state already running without a time does nothing. With a time only the
            // clock moves, without exit and enter callbacks. In the middle of a blend it never
            // counts as the same, so the state is left and entered again.
            bool same = run.current.state == rq.state && !run.inTransition;
            if (!same || rq.time != kNoTime) {
                if (run.inTransition) {
                    ExitState(layer, run.next);
                    run.inTransition = false;
                    run.transition = nullptr;
                    run.fromSnapshot = false;
                }
                float start = rq.time == kNoTime ? 0.0f : toNormalized(rq.time);
                if (!same) {
                    ExitState(layer, run.current);
                    MachineChange(layer, run.current.state, rq.state);
                    EnterState(layer, run.current, rq.state, start);
                } else {
                    run.current.time = run.current.prevTime = start;
                }
            }
        } else {
            if (run.inTransition) {
                // The running blend gives way: its destination becomes the source.
                Snapshot(layer);
                // The source is left first, then the destination takes its place. StartTransition
                // therefore measures a duration given in cycles by the length of the new source.
                ExitState(layer, run.current);
                run.current = run.next;
                run.inTransition = false;
                run.transition = nullptr;
            }
            float offset = rq.time == kNoTime ? 0.0f : toNormalized(rq.time);
            StartTransition(layer, nullptr, rq.state, rq.duration, rq.fixed, offset);
        }
    }
    if (run.current.state < 0) {
        // A layer with neither a state nor a default state stops here, so below this point
        // run.current.state is a valid index.
        if (L->defaultState < 0) return;
        MachineChange(layer, -1, L->defaultState);
        EnterState(layer, run.current, L->defaultState, L->states[static_cast<size_t>(L->defaultState)].state->cycleOffset);
    }

    // Advance the states' clocks.
    auto advance = [&](Play_& p) {
        if (!p.enteredNow) p.firstUpdate = false;
        p.prevTime = p.time;
        float len = StateLength(layer, p.state);
        float rate = StateSpeed(layer, p.state) * speed;
        // Time runs in cycles: 0.02 s at speed 1 in a 2 s state adds 0.01. A state without length
        // counts plain seconds instead, so its exit times are reached too.
        p.time += len > 0.0f ? dt * rate / len : dt * rate;
    };
    advance(run.current);
    run.current.mirror = StateMirror(layer, run.current.state);
    if (run.inTransition) run.next.mirror = StateMirror(layer, run.next.state);
    // A blend requested by code starts at this update: its clock runs from the next.
    if (run.inTransition && !run.next.enteredNow) {
        advance(run.next);
        // The size of the speed is used, so a blend also finishes while the animator plays
        // backwards. At speed 0 it stands still.
        run.elapsed += dt * std::fabs(speed);
    }
    if (run.inTransition && !run.next.enteredNow) {
        if (run.elapsed >= run.duration) {
            // The blend is over: the destination is the state now.
            ExitState(layer, run.current);
            // The destination keeps its clock as it becomes the current state. Its own transitions
            // are tested further down in this same update.
            run.current = run.next;
            run.inTransition = false;
            run.fromSnapshot = false;
            run.transition = nullptr;
        } else if (run.transition) {
            // Interruptions, by the transition's source setting.
            TransitionInterruptionSource src = run.transition->source->interruptionSource;
            const CompiledTransition* hit = nullptr;
            bool fromNext = false;
            int below = -1;
            if (run.transition->source->orderedInterruption && !run.transition->anyState) {
                // Only transitions before the running one in the source's list may interrupt it.
                const auto& list = L->states[static_cast<size_t>(run.current.state)].transitions;
                for (size_t i = 0; i < list.size(); ++i)
                    if (&list[i] == run.transition) below = static_cast<int>(i);
            }
            auto trySource = [&] { if (!hit) hit = FindTransition(layer, run, run.current, false, below); };
            auto tryDest = [&] {
                if (!hit) {
                    hit = FindTransition(layer, run, run.next, false, -1);
                    fromNext = hit != nullptr;
                }
            };
            switch (src) {
                case TransitionInterruptionSource::None: break;
                case TransitionInterruptionSource::Source: trySource(); break;
                case TransitionInterruptionSource::Destination: tryDest(); break;
                case TransitionInterruptionSource::SourceThenDestination: trySource(); tryDest(); break;
                case TransitionInterruptionSource::DestinationThenSource: tryDest(); trySource(); break;
            }
            if (hit) {
                // Worked out before the triggers are consumed, since ResolveExit may test an exit
                // transition on the same trigger.
                int dest = hit->destination >= 0 ? hit->destination : ResolveExit(layer, *hit);
                ConsumeTriggers(*hit);
                Snapshot(layer);
                ExitState(layer, fromNext ? run.current : run.next);
                // Interrupted from the destination, the blend's target becomes the new source;
                // interrupted from the source, the target is dropped and the source stays. Either
                // way the snapshot taken above keeps the pose reached so far.
                if (fromNext) run.current = run.next;
                run.inTransition = false;
                if (dest >= 0)
                    StartTransition(layer, hit, dest, hit->source->duration, hit->source->hasFixedDuration, hit->source->offset);
            }
        }
    }
    // Searches only when the state or a parameter has changed since the last fruitless search,
    // which spares idle layers the work on each update.
    if (!run.inTransition && (run.current.state != run.quietState || run.quietVersion != paramsVersion_)) {
        bool timed = false;
        const CompiledTransition* t = FindTransition(layer, run, run.current, true, -1, &timed);
        if (t) {
            int dest = t->destination >= 0 ? t->destination : ResolveExit(layer, *t);
            ConsumeTriggers(*t);
            if (dest >= 0) StartTransition(layer, t, dest, t->source->duration, t->source->hasFixedDuration, t->source->offset);
        } else if (!timed && run.current.state >= 0) {
            // Remembered only if no transition looked at has an exit time. A timed one can become
            // due while the parameters stay the same, so such a state has to be searched every
            // update.
            run.quietState = run.current.state;
            run.quietVersion = paramsVersion_;
        }
    }

    // Updates for the states that were already running.
    auto hasBehaviours = [&](int state) {
        // Checked first so that InfoOf, which may have to weigh a whole blend tree, is not worked
        // out for states nobody listens to.
        return state >= 0 && !stateBehaviours_[static_cast<size_t>(layer)][static_cast<size_t>(state)].empty();
    };
    // A state entered in this update has just had its OnStateEnter; its first OnStateUpdate comes
    // with the next one.
    if (!run.current.enteredNow && hasBehaviours(run.current.state))
        CallBehaviours(layer, run.current.state, 1, InfoOf(layer, run.current));
    if (run.inTransition && !run.next.enteredNow && hasBehaviours(run.next.state))
        CallBehaviours(layer, run.next.state, 1, InfoOf(layer, run.next));
}

void Animator::Update(float deltaTime) { Tick(deltaTime); }

bool Animator::Culled() const {
    // Without a render backend visibility says nothing, so nothing is culled. An animator with no
    // renderers of its own also counts as seen.
    if (cullingMode == AnimatorCullingMode::AlwaysAnimate || !RenderSystem::Instance().hasBackend()) return false;
    for (const Ref<Renderer>& r : renderers_)
        if (r && r->isVisible()) return false;
    return !renderers_.empty();
}

bool Animator::PoseWaits() const {
    if (!(lagPoseBeyond > 0.0f) || !bound_) return false;
    // Spread over the frames by the place in the system's list, so the far people's poses do not
    // all fall on one frame. On its turn the distance does not matter.
    const long turn = Time::frameCount() + (systemSlot_ > 0 ? systemSlot_ : 0);
    // The slot shifts each animator's turn: were the interval 4, slot 1 would be sampled on frames
    // 3, 7 and 11, and slot 2 on 2, 6 and 10.
    if (turn % kFarPoseInterval == 0) return false;
    Vector3 view;
    if (!AnimatorSystem::Instance().ViewPoint(view)) return false;
    // Distances are compared squared, which saves a square root. Written as a negated test, it
    // also makes the pose wait when the distance is not a number.
    return !((transform()->position() - view).sqrMagnitude() <= lagPoseBeyond * lagPoseBeyond);
}

// Advances the animator by dt in a set order: all layers step first, then they are sampled, the
// pose is written, root motion applied and the IK pass run, and clip events go out last. With
// CullCompletely an unseen animator stops before any of this, so its state clocks stand still as
// well.
void Animator::Tick(float dt) {
    if (!controller_ || !gameObject()) return;
    if (!bound_) Bind();
    if (cullingMode == AnimatorCullingMode::CullCompletely && Culled()) return;
    std::shared_ptr<AnimatorController> keep = controller_;  // callbacks may swap it
    evaluating_ = true;
    events_.clear();
    for (size_t i = 0; i < layers_.size(); ++i) StepLayer(static_cast<int>(i), dt);
    bool writePose = !(cullingMode == AnimatorCullingMode::CullUpdateTransforms && Culled());
    // Far away only the picture reads the bones: they wait for the frame of their turn, while the
    // states, root motion and events keep every frame.
    sampleBones_ = !PoseWaits();
    writePose = writePose && sampleBones_;
    rootDeltaLocal_ = Vector3::zero();
    rootRotSum_ = Quaternion(0, 0, 0, 0);
    rootWeight_ = 0.0f;
    if (sampleBones_)
        for (size_t b = 0; b < bones_.size(); ++b) {
            // The pose starts from the bones' defaults each time, so a bone no clip moves returns
            // to its default instead of keeping an old value.
            pose_[b].position = bones_[b].defaultPosition;
            pose_[b].rotation = bones_[b].defaultRotation;
            pose_[b].scale = bones_[b].defaultScale;
        }
    for (size_t i = 0; i < layers_.size(); ++i) {
        SampleLayer(static_cast<int>(i), fireEvents);
        if (sampleBones_ && !poseDirect_) CombineLayer(static_cast<int>(i));
    }
    if (writePose) WritePose();
    RootMotion(dt);
    if (writePose) IKPass();
    // Cleared before the events are sent, so a controller set by an event's receiver is applied at
    // once and not put off.
    evaluating_ = false;
    if (fireEvents && !events_.empty()) {
        // Events may destroy this object or swap the controller: copy what they need first.
        GameObject* go = gameObject();
        Ref<GameObject> alive(go);
        for (size_t i = 0; i < events_.size() && alive; ++i)
            go->SendMessage(events_[i].event->functionName, SendMessageOptions::RequireReceiver);
    }
    events_.clear();
    if (controllerPending_) {
        // The flag is needed beside the pointer because the controller asked for may be null,
        // which means removing the current one.
        controllerPending_ = false;
        ApplyControllerNow(std::move(pendingController_));
    }
}

}  // namespace platform
