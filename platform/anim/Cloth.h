#pragma once
// Cloth on a skinned mesh: a switch the game turns on and off (a cloak reset waits a few frames
// before switching it back on). No simulation runs; the cloth follows its skin.
#include "platform/scene/Component.h"

namespace platform {

class Cloth : public Component {
public:
    bool enabled() const { return SelfEnabled(); }
    void set_enabled(bool on) { SetSelfEnabled(on); }
    float damping = 0.0f;
    float stretchingStiffness = 1.0f;
    float bendingStiffness = 1.0f;
    bool useGravity = true;
};

}  // namespace platform
