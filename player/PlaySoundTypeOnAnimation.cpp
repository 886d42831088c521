/*
 * Plays the configured sound where the animated object stands at each state entry, and does
 * nothing without an animator or sound manager.
 */
#include "player/PlaySoundTypeOnAnimation.h"

#include "foundation/PointSoundManager.h"
#include "platform/anim/Animator.h"

void PlaySoundTypeOnAnimation::OnStateEnter(platform::Animator* animator, const platform::AnimatorStateSnapshot&, int) {
    if (!animator) return;
    if (PointSoundManager* m = PointSoundManager::Instance()) m->PlaySoundAtPoint(animator->transform()->position(), soundType);
}
