/*
 * Ties an obstacle to the shared NavWorld: enabling joins it, disabling or destroying leaves, and
 * joined_ keeps a second Leave from following the first.
 */
#include "platform/nav/NavigationObstacle.h"

#include "platform/nav/detail/NavWorld.h"

namespace platform {

using nav_detail::NavWorld;

NavigationObstacle::~NavigationObstacle() {
    // Covers an object deleted while still joined.
    if (joined_) NavWorld::Instance().Leave(this);
}

void NavigationObstacle::Internal_Enable() {
    joined_ = true;
    NavWorld::Instance().Join(this);
}

void NavigationObstacle::Internal_Disable() {
    if (!joined_) return;
    joined_ = false;
    NavWorld::Instance().Leave(this);
}

void NavigationObstacle::Internal_Destroy() { Internal_Disable(); }

bool NavigationObstacle::carved() const { return NavWorld::Instance().Carved(this); }

}  // namespace platform
