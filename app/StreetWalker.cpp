/*
 * Moves its object at a constant speed towards the current end point, lands exactly on it when the
 * rest of the way fits into one frame, then swaps ends.
 */
#include "app/StreetWalker.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"

using platform::Quaternion;
using platform::Vector3;

void StreetWalker::Update() {
    Vector3 goal = forward_ ? to : from;
    Vector3 pos = transform()->position();
    Vector3 step = goal - pos;
    float len = step.magnitude();
    float move = speed * platform::Time::deltaTime();
    if (len <= move) {
        transform()->set_position(goal);
        forward_ = !forward_;
        return;
    }
    transform()->SetPositionAndRotation(pos + step / len * move, Quaternion::LookRotation(step));
}
