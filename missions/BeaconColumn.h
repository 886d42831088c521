#pragma once
// The see-through column of a mission beacon. Seen from inside it would tint the whole view, so
// its renderer is off while the camera stands within it (its near plane included).
#include "platform/scene/GameBehaviour.h"

namespace Game::GlobalComponent::Qwest {

class BeaconColumn : public platform::GameBehaviour {
public:
    // Whether a camera at `point` with this near plane distance reaches into the column.
    bool Contains(const platform::Vector3& point, float nearPlane) const;

    void LateUpdate() override;
};

}  // namespace Game::GlobalComponent::Qwest
