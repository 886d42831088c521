/*
 * Copies the local pose of one transform tree onto another, pairing children by name at each
 * level.
 */
#include "foundation/Utils.h"

#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

namespace Game {
namespace GlobalComponent {

void Utils::CopyTransforms(const platform::Transform* ethalon, platform::Transform* subject) {
    if (!platform::IsAlive(ethalon) || !platform::IsAlive(subject)) return;
    subject->set_localPosition(ethalon->localPosition());
    subject->set_localRotation(ethalon->localRotation());
    subject->set_localScale(ethalon->localScale());
    for (int i = 0; i < ethalon->childCount(); ++i) {
        const platform::Transform* child = ethalon->GetChild(i);
        platform::Transform* counterpart = nullptr;
        // The same index is tried first, which avoids a search when both trees share an order;
        // otherwise the first child with that name is taken.
        if (i < subject->childCount() && subject->GetChild(i)->name() == child->name())
            counterpart = subject->GetChild(i);
        else
            for (int j = 0; j < subject->childCount() && !counterpart; ++j)
                if (subject->GetChild(j)->name() == child->name()) counterpart = subject->GetChild(j);
        // A child with no namesake is skipped with its whole subtree, and extra children of the
        // subject keep their pose.
        if (counterpart) CopyTransforms(child, counterpart);
    }
}

}  // namespace GlobalComponent
}  // namespace Game
