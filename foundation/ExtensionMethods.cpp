#include "foundation/ExtensionMethods.h"

#include "platform/core/Application.h"
#include "platform/scene/Transform.h"

void ExtensionMethods::DestroyChildrens(platform::Transform* transform) {
    if (!platform::IsAlive(transform)) return;
    while (transform->childCount() > 0) {
        platform::Transform* child = transform->GetChild(0);
        if (platform::Application::isEditor()) {
            platform::Object::DestroyImmediate(child->gameObject());
        } else {
            // Detached first: destruction waits for the end of the frame and the loop must move on.
            child->SetParent(nullptr);
            platform::Object::Destroy(child->gameObject());
        }
    }
}

bool ExtensionMethods::LayerInMask(platform::LayerMask mask, int layer) {
    unsigned bit = static_cast<unsigned>(layer) & 31u;
    return (static_cast<unsigned>(mask.value) & (1u << bit)) != 0;
}
