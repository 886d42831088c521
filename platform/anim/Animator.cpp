#include "platform/anim/Animator.h"

#include <cstdint>

namespace platform {

int Animator::StringToHash(std::string_view name) {
    // FNV-1a: stable across runs, so hashes may be kept in static fields.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

Animator::Param& Animator::Slot(int id, AnimatorControllerParameterType type) {
    Param& p = params_[id];
    p.type = type;
    return p;
}

const Animator::Param* Animator::Find(int id) const {
    auto it = params_.find(id);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetBool(int id, bool v) { Slot(id, AnimatorControllerParameterType::Bool).b = v; }
bool Animator::GetBool(int id) const {
    const Param* p = Find(id);
    return p && (p->type == AnimatorControllerParameterType::Bool || p->type == AnimatorControllerParameterType::Trigger) && p->b;
}
void Animator::SetInteger(int id, int v) { Slot(id, AnimatorControllerParameterType::Int).i = v; }
int Animator::GetInteger(int id) const {
    const Param* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Int ? p->i : 0;
}
void Animator::SetFloat(int id, float v) { Slot(id, AnimatorControllerParameterType::Float).f = v; }
float Animator::GetFloat(int id) const {
    const Param* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Float ? p->f : 0.0f;
}
void Animator::SetTrigger(int id) { Slot(id, AnimatorControllerParameterType::Trigger).b = true; }
void Animator::ResetTrigger(int id) { Slot(id, AnimatorControllerParameterType::Trigger).b = false; }
bool Animator::IsTriggerSet(int id) const {
    const Param* p = Find(id);
    return p && p->type == AnimatorControllerParameterType::Trigger && p->b;
}
bool Animator::ConsumeTrigger(int id) {
    auto it = params_.find(id);
    if (it == params_.end() || it->second.type != AnimatorControllerParameterType::Trigger || !it->second.b) return false;
    it->second.b = false;
    return true;
}

}  // namespace platform
