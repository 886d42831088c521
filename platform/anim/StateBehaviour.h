#pragma once
// What the animator reports about its states, and the behaviours that controller data attaches to
// states and sub-state machines.
#include <string_view>

#include "platform/core/TypeInfo.h"

namespace platform {

class Animator;
class AnimationClip;

int AnimatorStringToHash(std::string_view name);

struct AnimatorStateSnapshot {
    int fullPathHash = 0;   // "Base Layer.Sub.State"
    int shortNameHash = 0;  // "State"
    int tagHash = 0;
    // Grows past 1 across loops: the integer part counts finished cycles.
    float normalizedTime = 0.0f;
    float length = 0.0f;           // seconds of one cycle at speed 1
    float speed = 1.0f;            // the state's own speed
    float speedMultiplier = 1.0f;  // its speed parameter's value (1 without one)
    bool loop = false;

    int nameHash() const { return fullPathHash; }
    // With or without the layer prefix: "Base Layer.Idle" and "Idle" both match.
    bool IsName(std::string_view name) const {
        int h = AnimatorStringToHash(name);
        return h == fullPathHash || h == shortNameHash;
    }
    bool IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }
};

enum class DurationUnit { Fixed = 0, Normalized = 1 };

struct AnimatorTransitionInfo {
    int fullPathHash = 0;  // "Base Layer.A -> Base Layer.B"
    int nameHash = 0;      // "A -> B"
    int userNameHash = 0;  // the transition's own name
    float normalizedTime = 0.0f;  // elapsed fraction of the blend
    float duration = 0.0f;
    DurationUnit durationUnit = DurationUnit::Fixed;
    bool anyState = false;

    bool IsName(std::string_view name) const {
        int h = AnimatorStringToHash(name);
        return h == fullPathHash || h == nameHash;
    }
    bool IsUserName(std::string_view name) const { return AnimatorStringToHash(name) == userNameHash; }
};

struct AnimatorClipInfo {
    const AnimationClip* clip = nullptr;
    float weight = 0.0f;
};

// Notified as the animator enters, updates and leaves the state (or any state of the sub-state
// machine) it is attached to. Controller data names the behaviour's type and its fields; each
// animator gets its own copy, so fields may hold per-animator state.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator* animator, const AnimatorStateSnapshot& stateInfo, int layerIndex) {}
    virtual void OnStateUpdate(Animator* animator, const AnimatorStateSnapshot& stateInfo, int layerIndex) {}
    virtual void OnStateExit(Animator* animator, const AnimatorStateSnapshot& stateInfo, int layerIndex) {}
    virtual void OnStateMachineEnter(Animator* animator, int stateMachinePathHash) {}
    virtual void OnStateMachineExit(Animator* animator, int stateMachinePathHash) {}
};

// Declared beside the class so that every user of the descriptor (a behaviour naming it as its base)
// sees the same one; without it such a file would look the type up before it is registered.
TypeInfo& DescribeType(TypeTag<StateBehaviour>);

}  // namespace platform
