#pragma once
// On an NPC ragdoll template: shows the one effect that matches how the body was killed (burning,
// netted, carried off by balloons or a bubble) and puts it back when the ragdoll is put away.
#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

class EffectDifferentiator : public platform::GameBehaviour {
public:
    enum class RagdollType : int32_t { Fire = 0, Net = 1, ballon = 2, Bubble = 3 };

    RagdollType type = RagdollType::Fire;
    // Indexed by RagdollType.
    std::vector<platform::Ref<platform::GameObject>> effects;
    std::vector<platform::Ref<platform::GameObject>> DisableEffects;
    platform::Vector3 BallonStartPos, BubbleStartPos;
    // True while the ragdoll is really in use (not a pool's spare being woken).
    bool isActualSpawm = false;

    void OnEnable() override;
    void OnDisable() override;
};
