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
    void set_alpha(float a);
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

protected:
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    float alpha_ = 1.0f;
    UiPartMark partMark_;
};

}  // namespace platform
