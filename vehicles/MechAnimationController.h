#pragma once
// The mech's walking: it feeds the mech's animator with the move stick (the walk and turn clips
// carry the body by their root motion), the 90 and 180 degree turns one at a time, the stand-up and
// sit-down, and the shoot pose (only standing, only where its gun may point).
#include <memory>

#include "foundation/SlowUpdateProc.h"
#include "platform/anim/Animator.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Vehicle {
class DrivableMech;
}

namespace Game::Mech {

struct MechInputs {
    platform::Vector3 camMove;
    platform::Vector2 move;  // x turn, y forward
    platform::Vector3 lookPos;
    bool right90 = false, left90 = false, rotate180 = false, fire = false;
};

class MechAnimationController : public platform::GameBehaviour {
public:
    static constexpr float turnBackInputValue = -0.9f;

    bool isSpider = false;
    platform::LayerMask groundLayerMask = ~0;
    bool OnGround = true;
    platform::Ref<platform::Animator> animator;
    platform::Ref<Game::Vehicle::DrivableMech> drivableMech;
    float forwardValue = 0.5f, turnLeftValue = -0.5f, turnRightValue = 0.5f;
    bool makeShoot = false;
    bool buttonsAvailableForUse = true;

    MechAnimationController();
    MechAnimationController(const MechAnimationController& other);

    void Awake() override;
    void FixedUpdate() override;
    void Move(const MechInputs& inputs);
    void StandUp();
    void Down();
    void DisableAnimator();
    void CheckGround();

private:
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
    int turnHash = 0, forwardHash = 0, upHash = 0, downHash = 0, right90Hash = 0, left90Hash = 0, turn180Hash = 0, makeShootHash = 0;
};

}  // namespace Game::Mech
