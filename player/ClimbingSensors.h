#pragma once
// Senses a climbable wall in front of the body with two forward rays, from head and waist height,
// and tells when the head has passed the top edge. Short gaps in the wall are bridged by a grace
// count so a climb does not drop at a seam.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace platform {
class Transform;
}

namespace Game::Character::CharacterController {

class ClimbingSensors : public platform::GameBehaviour {
public:
    float RaycastLength = 1.0f;
    bool DrawDebug = false;
    platform::Ref<platform::Transform> TopPoint;
    platform::Ref<platform::Transform> BottomPoint;
    platform::Ref<platform::Transform> playerTransform;
    int HookLayerMask = 0;
    bool prevHasWall = false;
    int timer = 0;
    int maxNoWallTick = 10;
    bool disabled = false;
    float disableTime = 1.0f;
    float lastCheckTime = 0.0f;

    void CheckWall(bool& outHasWall, bool& outShouldClimbToTop);
    // Keeps the body from clinging again right after it jumped off.
    void DisableSensorsForJumpOffTheWall();
    void EnableSensors() { disabled = false; }

    void Update() override;
};

}  // namespace Game::Character::CharacterController
