#pragma once
// Fades and switches a whole interface subtree: alpha multiplies, interactable and blocks-raycasts
// combine with AND over the groups above, up to a group that ignores its parents.
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Transform;

class CanvasGroup : public Behaviour {
public:
    float alpha() const { return alpha_; }
    void set_alpha(float a) { alpha_ = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // What the running groups on `t` and above give to it.
    static Effect EffectOn(const Transform* t);

private:
    float alpha_ = 1.0f;
    UiPartMark partMark_;
};

}  // namespace platform
