/*
 * Switches on the effect whose index equals the ragdoll type and the others off when the object is
 * enabled. Disabling undoes this, but only for a ragdoll marked as in use, and clears that mark.
 */
#include "weapons/EffectDifferentiator.h"

#include "platform/scene/Transform.h"

void EffectDifferentiator::OnEnable() {
    const int t = static_cast<int>(type);
    // An unknown type leaves the effects as they were.
    if (t < 0 || t > 3) return;
    for (size_t i = 0; i < effects.size(); ++i)
        if (platform::GameObject* e = effects[i].get()) e->SetActive(static_cast<int>(i) == t);
}

void EffectDifferentiator::OnDisable() {
    if (!isActualSpawm) return;
    for (const auto& e : effects)
        if (e) e->SetActive(false);
    // Positions are local, so the next use starts from the same place on the body.
    if (effects.size() > 2 && effects[2]) effects[2]->transform()->set_localPosition(BallonStartPos);
    if (effects.size() > 3 && effects[3]) effects[3]->transform()->set_localPosition(BubbleStartPos);
    // The balloons or the bubble fly on without the body.
    if ((type == RagdollType::ballon || type == RagdollType::Bubble) && !effects.empty() && !DisableEffects.empty())
        if (platform::GameObject* freed = DisableEffects.front().get()) {
            freed->SetActive(true);
            freed->transform()->SetParent(nullptr, true);
        }
    isActualSpawm = false;
}
