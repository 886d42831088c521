#pragma once
// Small rigs, clips and controllers built in code for the animation tests.
#include <functional>
#include <memory>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"

namespace anim_test {

using namespace platform;

// A clip of one bone (path `path`) whose local x position follows f(t) and whose rotation about
// y is g(t) degrees; sampled at 100 frames per second so linear sampling is near exact.
inline std::shared_ptr<AnimationClip> MakeClip(const std::string& name, float length, bool loop, const std::string& path,
                                               const std::function<float(float)>& x,
                                               const std::function<float(float)>& yawDegrees = nullptr) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    c->frameRate = 100.0f;
    BoneTrack tr;
    tr.path = path;
    int frames = c->frameCount();
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / c->frameRate;
        tr.positions.insert(tr.positions.end(), {x(t), 0.0f, 0.0f});
        if (yawDegrees) {
            Quaternion q = Quaternion::Euler(0.0f, yawDegrees(t), 0.0f);
            tr.rotations.insert(tr.rotations.end(), {q.x, q.y, q.z, q.w});
        }
    }
    c->tracks.push_back(std::move(tr));
    return c;
}

// A constant clip: the bone stands at x = value.
inline std::shared_ptr<AnimationClip> Hold(const std::string& name, float value, float length = 1.0f, bool loop = true,
                                           const std::string& path = "bone") {
    return MakeClip(name, length, loop, path, [value](float) { return value; });
}

inline std::shared_ptr<Motion> MotionOf(std::shared_ptr<AnimationClip> clip) {
    auto m = std::make_shared<Motion>();
    m->clipAsset = std::move(clip);
    return m;
}

inline AnimatorState State(const std::string& name, std::shared_ptr<AnimationClip> clip) {
    AnimatorState s;
    s.name = name;
    s.motion = clip ? MotionOf(std::move(clip)) : nullptr;
    return s;
}

inline AnimatorStateTransition To(const std::string& destination, std::vector<AnimatorCondition> conditions = {},
                                  float duration = 0.0f) {
    AnimatorStateTransition t;
    t.destinationState = destination;
    t.conditions = std::move(conditions);
    t.duration = duration;
    return t;
}

inline AnimatorControllerParameter Param(const std::string& name, AnimatorControllerParameterType type) {
    AnimatorControllerParameter p;
    p.name = name;
    p.type = type;
    return p;
}

// An object "rig" with one child "bone" and an animator.
struct Rig {
    GameObject* root = nullptr;
    Transform* bone = nullptr;
    Animator* animator = nullptr;
};
inline Rig MakeRig(std::shared_ptr<AnimatorController> controller) {
    Rig r;
    r.root = GameObject::Create("rig");
    auto* b = GameObject::Create("bone");
    b->transform()->SetParent(r.root->transform(), false);
    r.bone = b->transform();
    r.animator = r.root->AddComponent<Animator>();
    r.animator->set_runtimeAnimatorController(std::move(controller));
    return r;
}

}  // namespace anim_test
