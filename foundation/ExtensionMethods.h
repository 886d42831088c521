#pragma once
// Hierarchy and layer helpers.
#include "platform/math/LayerMask.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

class ExtensionMethods {
public:
    // Detaches every child and destroys it at the end of the frame.
    static void DestroyChildrens(platform::Transform* transform);
    // Bit (layer mod 32) of the mask.
    static bool LayerInMask(platform::LayerMask mask, int layer);

    template <class T>
    static T* MyGetComponent(const platform::GameObject* object) {
        return platform::IsAlive(object) ? object->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* MyGetComponent(const platform::Component* object) {
        return platform::IsAlive(object) ? object->GetComponent<T>() : nullptr;
    }
};
