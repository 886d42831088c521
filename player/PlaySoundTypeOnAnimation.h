#pragma once
// On an animation state: plays a point sound of its kind where the animated object is, when the
// state is entered (landings, kicks and the like in the character's controller data).
#include "foundation/TypeOfSound.h"
#include "platform/anim/StateBehaviour.h"

class PlaySoundTypeOnAnimation : public platform::StateBehaviour {
public:
    Game::GlobalComponent::TypeOfSound soundType = Game::GlobalComponent::TypeOfSound::None;
    void OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot& stateInfo, int layerIndex) override;
};
