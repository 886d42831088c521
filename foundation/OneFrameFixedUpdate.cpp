/*
 * Compares the current rendered frame with the last one seen; both tests share that memory, and a
 * new frame restarts the count at 1, so three counted calls give 1, 2, 3.
 */
#include "foundation/OneFrameFixedUpdate.h"

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

bool OneFrameFixedUpdate::IsSameFrameCountFrame() {
    int frame = platform::Time::frameCount();
    if (frame == _prevFrame) {
        ++_fixedCounts;
        return true;
    }
    _fixedCounts = 1;
    _prevFrame = frame;
    return false;
}

bool OneFrameFixedUpdate::IsSameFrame() {
    int frame = platform::Time::frameCount();
    if (frame == _prevFrame) return true;
    _fixedCounts = 1;
    _prevFrame = frame;
    return false;
}
