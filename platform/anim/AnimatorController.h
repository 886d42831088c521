#pragma once
// Controller assets: parameters, layers, state machines with states, blend trees and transitions.
// Built in code or read from typed JSON text; Compile() resolves names into indices and hashes
// once, and animators share the compiled asset.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/HumanoidMap.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Vector2.h"

namespace platform {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
enum class TransitionInterruptionSource { None = 0, Source = 1, Destination = 2, SourceThenDestination = 3, DestinationThenSource = 4 };
enum class BlendTreeType { Simple1D = 0, SimpleDirectional2D = 1, FreeformDirectional2D = 2, FreeformCartesian2D = 3, Direct = 4 };
enum class AnimatorLayerBlendingMode { Override = 0, Additive = 1 };
TypeInfo& DescribeType(TypeTag<AnimatorControllerParameterType>);
TypeInfo& DescribeType(TypeTag<AnimatorConditionMode>);
TypeInfo& DescribeType(TypeTag<TransitionInterruptionSource>);
TypeInfo& DescribeType(TypeTag<BlendTreeType>);
TypeInfo& DescribeType(TypeTag<AnimatorLayerBlendingMode>);
TypeInfo& DescribeType(TypeTag<StateBehaviour>);

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
    friend TypeInfo& DescribeType(TypeTag<AnimatorControllerParameter>);
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
    friend TypeInfo& DescribeType(TypeTag<AnimatorCondition>);
};

struct AnimatorStateTransition {
    std::string name;
    // A state of the same machine by name, or a path from the layer ("Base Layer.Sub.State").
    std::string destinationState;
    // Or a sub-state machine (by name or path): its default state.
    std::string destinationStateMachine;
    bool isExit = false;  // leaves the state's machine (through its exit transitions)
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0.75f;  // normalised; below 1 it applies on every cycle
    bool hasFixedDuration = true;
    float duration = 0.25f;  // seconds, or a fraction of the source state's length
    float offset = 0.0f;     // normalised start time in the destination
    TransitionInterruptionSource interruptionSource = TransitionInterruptionSource::None;
    bool orderedInterruption = true;
    bool canTransitionToSelf = true;  // any-state transitions only
    friend TypeInfo& DescribeType(TypeTag<AnimatorStateTransition>);
};

struct Motion;
struct ChildMotion {
    std::shared_ptr<Motion> motion;
    float threshold = 0.0f;  // 1D trees
    Vector2 position;        // 2D trees
    float timeScale = 1.0f;
    std::string directBlendParameter;  // direct trees
    friend TypeInfo& DescribeType(TypeTag<ChildMotion>);
};

// A clip, or a blend tree of motions weighted by float parameters.
struct Motion {
    std::string clip;  // a clip of the controller's list, by name
    std::shared_ptr<AnimationClip> clipAsset;  // resolved by Compile (or set in code)
    BlendTreeType blendType = BlendTreeType::Simple1D;
    std::string blendParameter;
    std::string blendParameterY;
    std::vector<ChildMotion> children;

    bool isBlendTree() const { return !children.empty(); }
    friend TypeInfo& DescribeType(TypeTag<Motion>);

    // Filled by Compile.
    int blendHash = 0, blendHashY = 0;
    std::vector<int> directHashes;
};

using BehaviourList = std::vector<std::shared_ptr<StateBehaviour>>;

struct AnimatorState {
    std::string name;
    std::string tag;
    std::shared_ptr<Motion> motion;
    float speed = 1.0f;
    std::string speedParameter;  // multiplies the speed when set
    bool mirror = false;
    std::string mirrorParameter;  // a bool parameter that mirrors when set
    float cycleOffset = 0.0f;
    std::string cycleOffsetParameter;
    bool iKOnFeet = false;
    std::vector<AnimatorStateTransition> transitions;
    BehaviourList behaviours;
    friend TypeInfo& DescribeType(TypeTag<AnimatorState>);
};

struct AnimatorStateMachine {
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateMachine> stateMachines;
    std::string defaultState;  // by name; empty: the first state
    std::vector<AnimatorStateTransition> anyStateTransitions;  // the layer's top machine only
    // Taken when a state inside exits; none firing returns to the layer's default state.
    std::vector<AnimatorStateTransition> exitTransitions;
    BehaviourList behaviours;
    friend TypeInfo& DescribeType(TypeTag<AnimatorStateMachine>);
};

struct AnimatorControllerLayer {
    std::string name = "Base Layer";
    float defaultWeight = 0.0f;  // the first layer always weighs 1
    AnimatorLayerBlendingMode blendingMode = AnimatorLayerBlendingMode::Override;
    std::shared_ptr<BoneMask> boneMask;
    bool iKPass = false;
    AnimatorStateMachine stateMachine;
    friend TypeInfo& DescribeType(TypeTag<AnimatorControllerLayer>);
};

// ---- Compiled form ----
struct CompiledCondition {
    AnimatorConditionMode mode;
    int parameter;
    float threshold;
    bool trigger;
};
struct CompiledTransition {
    const AnimatorStateTransition* source = nullptr;
    int destination = -1;  // state index; -1 with exit
    int exitMachine = -1;  // the machine left by an exit transition
    std::vector<CompiledCondition> conditions;
    int fullPathHash = 0, nameHash = 0, userNameHash = 0;
    bool anyState = false;
};
struct CompiledState {
    const AnimatorState* state = nullptr;
    std::string fullPath;
    int fullPathHash = 0, shortNameHash = 0, tagHash = 0;
    int machine = 0;  // innermost machine
    int speedHash = 0, mirrorHash = 0, cycleOffsetHash = 0;
    std::vector<CompiledTransition> transitions;
};
struct CompiledMachine {
    const AnimatorStateMachine* machine = nullptr;
    int parent = -1;
    int defaultState = -1;
    int pathHash = 0;
    std::vector<CompiledTransition> exitTransitions;
};
struct CompiledLayer {
    std::vector<CompiledState> states;
    std::vector<CompiledMachine> machines;
    std::vector<CompiledTransition> anyState;
    int defaultState = -1;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;
    // Clip files (under the data folders) whose clips states name.
    std::vector<std::string> clipFiles;
    std::vector<std::shared_ptr<AnimationClip>> animationClips;
    // The data file it was read from (empty for one built in code).
    std::string sourceFile;

    // Resolves clip names, destinations and hashes. False (with the reasons) when something is
    // missing; what could be resolved still works.
    bool Compile(std::vector<std::string>* problems = nullptr);
    bool compiled() const { return compiled_; }
    const std::vector<CompiledLayer>& compiledLayers() const { return compiledLayers_; }
    const AnimatorControllerParameter* FindParameter(int hash) const;
    // Every clip states use, each once, in order of first use; `out` is emptied first. The caller
    // keeps the buffer, since animators bind again each time a pooled copy is taken.
    void UsedClips(std::vector<const AnimationClip*>& out) const;

    friend TypeInfo& DescribeType(TypeTag<AnimatorController>);

private:
    bool compiled_ = false;
    std::vector<CompiledLayer> compiledLayers_;
};

}  // namespace platform
