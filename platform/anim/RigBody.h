#pragma once
// Builds a rig's bones and its skinned body under its own object when it wakes. Rigs are generated
// content, so a template names its rig file instead of holding the bones; a copy of a woken object
// already has them and builds nothing. Children that belong on a bone (a hand's weapon holder) are
// written under the object in the template and named here: they move under their bone, keeping
// their local pose, once the bones exist.
#include <string>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/math/Color.h"
#include "platform/scene/Component.h"

namespace platform {

class Transform;

struct RigAttachment {
    std::string child;  // path below the rig's object
    std::string bone;   // the bone's name

    friend TypeInfo& DescribeType(TypeTag<RigAttachment>);
};

class RigBody : public Component {
public:
    // Animation/Rigs/<name>.rig.json
    std::string rig;
    std::vector<RigAttachment> attach;
    // The body's colour in place of the rig's own; a zero alpha keeps the rig's (colourings of one
    // body for many people).
    Color color = Color(0.0f, 0.0f, 0.0f, 0.0f);

    // Builds once; false (with a logged error) when the rig cannot be read.
    bool Build();

    // The bone (any depth below `root`) named `name`; null when none.
    static Transform* FindBone(Transform* root, const std::string& name);

protected:
    void Internal_Awake() override { Build(); }

private:
    void Attach();
};

}  // namespace platform
