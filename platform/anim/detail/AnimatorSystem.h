#pragma once
// internal: only platform/anim/*.cpp and its tests.
// Runs the enabled animators: normal and unscaled ones after Update, physics ones in each physics
// step (before the world steps, so the motion they produce takes effect in that step).
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Engine.h"

namespace platform {

class Animator;
class Animation;

class AnimatorSystem final : public EngineSystem {
public:
    static AnimatorSystem& Instance();
    void Add(Animator* a);
    void Remove(Animator* a);
    void AddLegacy(Animation* a);
    void RemoveLegacy(Animation* a);
    size_t size() const { return animators_.size(); }
    // The main camera's place at the start of the last run, for animators that pose far people
    // less often; false without a main camera.
    bool ViewPoint(Vector3& out) const {
        out = viewPoint_;
        return hasViewPoint_;
    }

    void OnPhysicsStep(float dt) override;
    void OnAfterUpdate() override;
    void OnReset() override;
    int Order() const override { return -200; }

private:
    AnimatorSystem() = default;
    void Run(bool physics, float dt, float unscaledDt);
    std::vector<Animator*> animators_;
    std::vector<Animator*> batch_;
    std::vector<Animation*> legacy_;
    std::vector<Animation*> legacyBatch_;
    Vector3 viewPoint_;
    bool hasViewPoint_ = false;
};

}  // namespace platform
