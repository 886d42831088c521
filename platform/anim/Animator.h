#pragma once
// The animation component: named parameters (bool, int, float, trigger) drive the state machines of
// a controller asset; each update samples the states' motions onto the bones below the object,
// blends layers, reports root motion, runs the limb-target pass and fires the clips' events.
//
// One update, per layer: a pending Play or CrossFade is applied, state times advance, a running
// transition progresses or is interrupted, else the first transition whose conditions hold (any
// state first, then the current state's, in order) starts and consumes its triggers; state
// behaviours hear exit, enter and update. Then the pose is sampled and written, root motion is
// handed to the object's OnAnimatorMove (or applied to its rigid body or transform), each layer
// with an IK pass calls OnAnimatorIK and the solvers move the limbs, and the events fire.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanoidMap.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace platform {

class Renderer;

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };
enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

class Animator : public Behaviour {
public:
    Animator() = default;
    Animator(const Animator& other);
    ~Animator() override;

    // The engine's name hash; parameters are kept by it, so names and hashes reach the same entry.
    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    // ---- Parameters ----
    void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
    void SetBool(int id, bool v);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v); }
    void SetInteger(int id, int v);
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
    void SetFloat(int id, float v);
    // Moves towards `v` as a critically damped spring reaching it in about `dampTime` seconds.
    void SetFloat(std::string_view name, float v, float dampTime, float deltaTime) {
        SetFloat(StringToHash(name), v, dampTime, deltaTime);
    }
    void SetFloat(int id, float v, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    // A trigger stays set until the transition it fires consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
    bool IsTriggerSet(int id) const;
    // The state machine's side: reads a set trigger and clears it.
    bool ConsumeTrigger(int id);

    bool HasParameter(std::string_view name) const { return params_.count(StringToHash(name)) != 0; }
    // Forgets every parameter (a controller change).
    void ClearParameters() {
        params_.clear();
        ++paramsVersion_;
    }
    int parameterCount() const { return static_cast<int>(params_.size()); }

    // ---- Controller and rig ----
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Swapping restarts every layer at its default state with the new controller's parameter defaults.
    void set_runtimeAnimatorController(std::shared_ptr<AnimatorController> controller);
    const std::shared_ptr<HumanoidMap>& humanoidMap() const { return humanoidMap_; }
    void set_humanoidMap(std::shared_ptr<HumanoidMap> humanoidMap);
    bool isHuman() const { return humanoidMap_ && humanoidMap_->isHuman(); }
    // Data files, for scene and template files: a controller file, and a rig file whose bone map
    // becomes the humanoid bone map. Empty clears; a file that cannot be read is a warning and clears.
    std::string controllerFile() const { return controller_ ? controller_->sourceFile : std::string(); }
    void set_controllerFile(const std::string& relative);
    std::string humanoidMapFile() const { return humanoidMap_ ? humanoidMap_->sourceFile : std::string(); }
    void set_humanoidMapFile(const std::string& relative);
    bool hasBoundPlayables() const { return controller_ != nullptr; }
    // Has a controller and has bound its bones (after the first update or Rebind).
    bool isInitialized() const { return bound_; }
    // Finds the bones again (the skeleton moved or changed) and restarts at the default states.
    void Rebind();
    // Makes the binding's tables now and leaves the animator unbound, so its first update binds
    // again in that storage without allocating (a pooled copy, while it is being made).
    void ReserveBinding();
    // For a fresh animator (a pooled copy, while it is being made): makes now what a later switch
    // to `other` makes (its parameter entries, behaviour copies, clip and layer tables), then goes
    // back to its own controller, as a fresh assignment of it would start, and leaves it unbound.
    void ReserveController(const std::shared_ptr<AnimatorController>& other);
    // A bone of the humanoid map; null without one or when the rig lacks it.
    Transform* GetBoneTransform(HumanBone bone) const;

    // ---- Playback ----
    float speed = 1.0f;
    bool applyRootMotion = false;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    bool fireEvents = true;
    // Beyond this distance from the main camera (0: never) the bones are posed only every
    // `kFarPoseInterval`-th frame (limb targets with them); the states, root motion and events
    // still run every frame. For people whose bones nothing but the picture reads.
    float lagPoseBeyond = 0.0f;
    static constexpr int kFarPoseInterval = 3;

    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    AnimatorStateSnapshot GetCurrentStateSnapshot(int layer) const;
    AnimatorStateSnapshot GetNextStateSnapshot(int layer) const;
    bool IsInTransition(int layer) const;
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;
    bool HasState(int layer, int stateHash) const;

    // Jumps to a state (by full path or short name hash) at the next update; layer -1 searches
    // every layer. Without a time, a state already playing keeps its time.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kNoTime) { Play(StringToHash(state), layer, normalizedTime); }
    void Play(int stateHash, int layer = -1, float normalizedTime = kNoTime);
    void PlayInFixedTime(int stateHash, int layer = -1, float fixedTime = kNoTime);
    // Blends into a state over a fraction of the current state's length, or over seconds.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0.0f) {
        CrossFade(StringToHash(state), normalizedDuration, layer, normalizedTimeOffset);
    }
    void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0.0f);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedTimeOffset = 0.0f) {
        CrossFadeInFixedTime(StringToHash(state), seconds, layer, fixedTimeOffset);
    }
    void CrossFadeInFixedTime(int stateHash, float seconds, int layer = -1, float fixedTimeOffset = 0.0f);
    // Evaluates now by `deltaTime` seconds (the frame calls it by itself for enabled animators).
    void Update(float deltaTime);
    static constexpr float kNoTime = -1.0e30f;

    // ---- Root motion (valid from the update that produced it until the next) ----
    Vector3 deltaPosition() const { return deltaPosition_; }
    Quaternion deltaRotation() const { return deltaRotation_; }
    Vector3 velocity() const { return velocity_; }
    Vector3 angularVelocity() const { return angularVelocity_; }
    // Where the object would be with this update's motion applied.
    Vector3 rootPosition() const { return rootPosition_; }
    Quaternion rootRotation() const { return rootRotation_; }
    void set_rootPosition(const Vector3& p) { rootPosition_ = p; }
    void set_rootRotation(const Quaternion& q) { rootRotation_ = q; }
    // Applies this update's root motion the default way (rigid body, else transform).
    void ApplyBuiltinRootMotion();

    // ---- Limb targets (set inside OnAnimatorIK; cleared before every IK pass) ----
    void SetIKPosition(IKGoal goal, const Vector3& position);
    void SetIKRotation(IKGoal goal, const Quaternion& rotation);
    void SetIKPositionWeight(IKGoal goal, float weight);
    void SetIKRotationWeight(IKGoal goal, float weight);
    Vector3 GetIKPosition(IKGoal goal) const;
    Quaternion GetIKRotation(IKGoal goal) const;
    float GetIKPositionWeight(IKGoal goal) const;
    float GetIKRotationWeight(IKGoal goal) const;
    void SetIKHintPosition(IKHint hint, const Vector3& position);
    void SetIKHintPositionWeight(IKHint hint, float weight);
    Vector3 GetIKHintPosition(IKHint hint) const;
    float GetIKHintPositionWeight(IKHint hint) const;
    void SetLookAtPosition(const Vector3& position);
    const Vector3& GetLookAtPosition() const { return lookAt_.position; }
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f);
    // Whether the current state of the layer asks for foot IK.
    bool GetCurrentStateIKOnFeet(int layer) const;

    // This animator's copy of a state behaviour of type T, or null.
    template <class T>
    T* GetBehaviour() const {
        for (const auto& b : ownedBehaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    // Engine side.
    int systemSlot_ = -1;
    bool sampleBones_ = true;  // this frame's pass poses the bones

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    struct Param {
        AnimatorControllerParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;  // of damped floats
    };
    Param& Slot(int id, AnimatorControllerParameterType type);
    // Each setter counts a real change, so that transitions found not to hold need not be tried
    // again until one.
    void SetValue(bool& field, bool v);
    void SetValue(int& field, int v);
    void SetValue(float& field, float v);
    const Param* Find(int id) const;
    float ParamValue(int id) const;

    struct Play_ {
        int state = -1;
        float time = 0.0f;      // normalised, unbounded
        float prevTime = 0.0f;  // before this update's advance
        bool mirror = false;
        bool enteredNow = false;
        bool firstUpdate = true;  // events at the very start still fire
    };
    struct Request {
        bool active = false;
        int state = -1;
        float time = kNoTime;
        float duration = -1.0f;  // <0: Play
        bool fixed = false;      // times in seconds
    };
    struct LayerRun {
        Play_ current, next;
        bool inTransition = false;
        const CompiledTransition* transition = nullptr;  // null for a cross-fade from code
        float elapsed = 0.0f, duration = 0.0f;            // seconds
        bool durationFixed = true;
        // An interrupted blend leaves from the pose it had reached, not from its source state.
        bool fromSnapshot = false;
        float weight = 0.0f;
        Request request;
        // The state whose transitions, none of them timed, were last found not to hold, and the
        // parameters' count then: until either changes they still do not.
        int quietState = -1;
        std::uint64_t quietVersion = 0;
    };
    // One bound bone.
    struct Bone {
        Ref<Transform> transform;
        Vector3 defaultPosition, defaultScale;
        Quaternion defaultRotation;
        bool animPos = false, animRot = false, animScale = false;
        int human = -1;  // HumanBone, -1 when not in the map
    };
    struct Pose {
        Vector3 position, scale;
        Quaternion rotation;
    };
    struct Acc {
        Vector3 position, scale;
        Quaternion rotation{0, 0, 0, 0};
        float wp = 0, wr = 0, ws = 0;
    };
    struct ClipBinding {
        std::vector<int> bones;     // per track
        std::vector<int> mirrored;  // per track, with left and right swapped
        std::vector<Pose> reference;  // per track: the first frame (additive layers)
        // No bone is driven by two tracks (in either list): each track's sample is its bone's pose.
        bool distinct = true;
    };
    struct GoalTarget {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0.0f, rotationWeight = 0.0f;
    };
    struct HintTarget {
        Vector3 position;
        float weight = 0.0f;
    };
    struct LookAt {
        Vector3 position;
        float weight = 0.0f, body = 0.0f, head = 1.0f, eyes = 0.0f, clamp = 0.5f;
    };

    friend class AnimatorSystem;
    void Tick(float dt);
    // Whether this frame leaves the bones as they are (far from the camera, not its turn).
    bool PoseWaits() const;
    void ApplyControllerNow(std::shared_ptr<AnimatorController> controller);
    // Back with its object after it was switched off: the default states, the parameters' defaults.
    void RestartFromDefaults();
    void Bind();
    void InstantiateBehaviours();
    bool ResetBehavioursInPlace();
    void ResetLayers();
    int FindStateLayer(int stateHash, int layer, int& outState) const;
    const CompiledLayer* Layer(int layer) const;
    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state) const;
    bool StateMirror(int layer, int state) const;
    AnimatorStateSnapshot InfoOf(int layer, const Play_& p) const;
    bool ConditionsHold(const CompiledTransition& t) const;
    void ConsumeTriggers(const CompiledTransition& t);
    bool ExitTimeReached(const CompiledTransition& t, const Play_& p) const;
    // `outTimed` (when given) tells whether a transition tried has an exit time, so that the answer
    // depends on the state's clock and not only on the parameters.
    const CompiledTransition* FindTransition(int layer, const LayerRun& run, const Play_& from, bool anyState, int below,
                                             bool* outTimed = nullptr) const;
    int ResolveExit(int layer, const CompiledTransition& t) const;
    void StartTransition(int layer, const CompiledTransition* t, int destination, float duration, bool fixed, float offsetNormalized);
    void EnterState(int layer, Play_& p, int state, float time);
    void ExitState(int layer, Play_& p);
    void MachineChange(int layer, int fromState, int toState);
    void Snapshot(int layer);
    void StepLayer(int layer, float dt);
    void SampleLayer(int layer, bool collectEvents);
    float MotionLength(const Motion* m) const;
    void MotionWeights(const Motion& m, size_t base);
    void AccumulateMotion(int layer, const Motion* m, const Play_& p, float weight, bool collectEvents);
    void AccumulateClip(int layer, const AnimationClip& clip, const Play_& p, float weight, bool collectEvents);
    void CombineLayer(int layer);
    void WritePose();
    void RootMotion(float dt);
    void IKPass();
    void SolveIK();
    bool Culled() const;
    void CallBehaviours(int layer, int state, int kind, const AnimatorStateSnapshot& info);

    std::shared_ptr<AnimatorController> controller_;
    std::shared_ptr<HumanoidMap> humanoidMap_;
    std::unordered_map<int, Param> params_;
    // Counts every change of a parameter's kind or value (and every entry made or dropped).
    std::uint64_t paramsVersion_ = 0;
    std::vector<LayerRun> layers_;
    bool bound_ = false;
    bool evaluating_ = false;
    bool restartOnEnable_ = false;  // its object was switched off
    bool controllerPending_ = false;
    std::shared_ptr<AnimatorController> pendingController_;

    std::vector<Bone> bones_;
    // The bones of the last binding, kept through a rebind for their rest poses (and storage).
    std::vector<Bone> boundBefore_;
    std::unordered_map<const AnimationClip*, ClipBinding> bindings_;
    // The bindings found last, by clip, so the clip or two a person plays for many updates are
    // not searched for at each; emptied by every binding.
    struct BindingSeen {
        const AnimationClip* clip = nullptr;
        const ClipBinding* binding = nullptr;
    };
    std::array<BindingSeen, 2> bindingsSeen_{};
    const ClipBinding* BindingOf(const AnimationClip& clip);
    std::array<int, kHumanBoneCount> humanBones_{};
    std::vector<std::vector<char>> layerMasks_;  // per layer, per bone; empty: every bone
    std::vector<Pose> pose_;
    std::vector<Acc> acc_;
    // This sampling writes the pose itself instead of blending it through acc_ (the base layer
    // playing one clip at full weight, nothing to blend): the same sums, bit for bit, fewer steps.
    bool poseDirect_ = false;
    bool SamplesDirect(int layer);
    // Per layer: the last sampled blend, and the pose an interrupted blend leaves from.
    std::vector<std::vector<Acc>> lastAcc_, snapshot_;
    std::vector<float> scratch_;
    std::vector<Ref<Renderer>> renderers_;
    Vector3 headForwardLocal_ = Vector3::forward();

    // Per layer, per state: this animator's behaviours (the state's, then its machines').
    std::vector<std::vector<std::vector<StateBehaviour*>>> stateBehaviours_;
    std::vector<std::vector<std::vector<StateBehaviour*>>> machineBehaviours_;
    std::vector<std::shared_ptr<StateBehaviour>> ownedBehaviours_;
    std::weak_ptr<AnimatorController> behavioursOf_;  // the controller they were made for
    // The behaviours of the last controllers left, the latest first, kept for a swap back (a
    // person switching between its walking, fighting and other controllers).
    struct BehaviourSet {
        std::vector<std::vector<std::vector<StateBehaviour*>>> states, machines;
        std::vector<std::shared_ptr<StateBehaviour>> owned;
        std::weak_ptr<AnimatorController> of;
    };
    std::array<BehaviourSet, 3> keptBehaviours_;
    void SwapBehaviourSet(BehaviourSet& kept);
    // Per-layer buffers cut off when a controller with fewer layers came, for the next with more.
    std::vector<std::vector<char>> spareMasks_;
    std::vector<std::vector<Acc>> spareAcc_;
    // Sets a list of per-layer buffers to `n`, moving those cut off to `spare` and taking added ones
    // from it (as they were: the caller empties or fills them).
    template <class T>
    static void ResizeKeeping(std::vector<T>& list, std::vector<T>& spare, size_t n) {
        while (list.size() > n) {
            spare.push_back(std::move(list.back()));
            list.pop_back();
        }
        while (list.size() < n) {
            if (spare.empty()) {
                list.emplace_back();
            } else {
                list.push_back(std::move(spare.back()));
                spare.pop_back();
            }
        }
    }
    // Parameter entries dropped by a controller change, reused by the next ones made.
    std::vector<std::unordered_map<int, Param>::node_type> spareParams_;

    // Clip infos of the last sampling, per layer: current then next.
    struct ClipWeights {
        std::vector<AnimatorClipInfo> current, next;
    };
    // Room kept for the clips one state blends and for the blend trees' weights, nested included.
    static constexpr size_t kClipInfosKept = 16, kBlendWeightsKept = 64;
    std::vector<ClipWeights> clipInfos_, spareClipInfos_;
    std::vector<AnimatorClipInfo>* clipSink_ = nullptr;

    // Root motion of this update, in the object's frame.
    Vector3 rootDeltaLocal_;
    Quaternion rootRotSum_{0, 0, 0, 0};
    float rootWeight_ = 0.0f;
    Vector3 deltaPosition_, velocity_, angularVelocity_, rootPosition_;
    Quaternion deltaRotation_, rootRotation_;

    std::array<GoalTarget, 4> ikGoals_{};
    std::array<HintTarget, 4> ikHints_{};
    LookAt lookAt_;

    struct PendingEvent {
        const AnimationEvent* event;
    };
    std::vector<PendingEvent> events_;
};

}  // namespace platform
