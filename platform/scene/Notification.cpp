/*
 * Raises a notification to its code handlers and then to the calls from scene data, and describes
 * both types by their field names.
 */
#include "platform/scene/Notification.h"

#include "platform/core/Serializer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLinks.h"

namespace platform {

void Notification::Invoke() {
    handlers_.Invoke();
    // A copy: a call may change the list (or destroy its owner).
    const std::vector<ObjectCall> now = calls;
    // The target is checked just before its own call, since an earlier one may have destroyed it.
    for (const ObjectCall& c : now)
        if (GameObject* go = c.target.get()) go->SendMessage(c.operation, SendMessageOptions::RequireReceiver);
}

TypeInfo& DescribeType(TypeTag<ObjectCall>) {
    return TypeBuilder<ObjectCall>("Platform.ObjectCall").Field("target", &ObjectCall::target).Field("operation", &ObjectCall::operation).Info();
}

TypeInfo& DescribeType(TypeTag<Notification>) {
    return TypeBuilder<Notification>("Platform.Notification").Field("calls", &Notification::calls).Info();
}

}  // namespace platform
