#pragma once
// Builds a rig's bones and its skinned body under its own object when it wakes. Rigs are generated
// content, so a template names its rig file instead of holding the bones; a copy of a woken object
// already has them and builds nothing.
#include <string>

#include "platform/scene/Component.h"

namespace platform {

class RigBody : public Component {
public:
    // Animation/Rigs/<name>.rig.json
    std::string rig;

    // Builds once; false (with a logged error) when the rig cannot be read.
    bool Build();

protected:
    void Internal_Awake() override { Build(); }
};

}  // namespace platform
