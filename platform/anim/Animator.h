#pragma once
// The animation component as named parameters (bool, int, float, trigger). Game code and state
// behaviours set and read them; the state machine that consumes them comes with animation playback.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/scene/Component.h"

namespace platform {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

class Animator : public Behaviour {
public:
    // The engine's name hash; parameters are kept by it, so names and hashes reach the same entry.
    static int StringToHash(std::string_view name);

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
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    // A trigger stays set until the state machine consumes it or ResetTrigger clears it.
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
    void ClearParameters() { params_.clear(); }
    int parameterCount() const { return static_cast<int>(params_.size()); }

    float speed = 1.0f;
    bool applyRootMotion = false;

private:
    struct Param {
        AnimatorControllerParameterType type;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    Param& Slot(int id, AnimatorControllerParameterType type);
    const Param* Find(int id) const;
    std::unordered_map<int, Param> params_;
};

}  // namespace platform
