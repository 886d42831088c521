#include "foundation/fly.h"

#include "platform/math/Vector3.h"
#include "platform/scene/Transform.h"

// Per frame, not per second: the decoration's speed follows the frame rate.
void fly::Update() { transform()->Translate(platform::Vector3(0.0f, 0.0f, -0.4f)); }
