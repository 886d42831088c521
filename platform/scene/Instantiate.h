#pragma once
// Copies of object trees: every component with its member values; links inside the copied tree
// point at the copies, links outside it stay. A copy is named after its template + "(Clone)".
// Components copy through their copy constructors, so a component that holds links must copy them
// as members (never through temporaries), which the default copy does.
#include <type_traits>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"

namespace platform {

struct InstantiateResult {
    GameObject* root = nullptr;
    // Maps an object or component of the original tree to its copy.
    Object* CopyOf(const Object* original) const;
    std::vector<std::pair<const Object*, Object*>> map;
};

InstantiateResult InstantiateTree(const GameObject* original, Transform* parent, bool worldPositionStays,
                                  const Vector3* position, const Quaternion* rotation);

inline GameObject* Instantiate(const GameObject* original) {
    return InstantiateTree(original, nullptr, false, nullptr, nullptr).root;
}
inline GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays = false) {
    return InstantiateTree(original, parent, worldPositionStays, nullptr, nullptr).root;
}
inline GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent = nullptr) {
    return InstantiateTree(original, parent, false, &position, &rotation).root;
}

// Copies the component's object and returns the copy's matching component.
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
    if (!original) return nullptr;
    auto r = InstantiateTree(original->gameObject(), parent, worldPositionStays, nullptr, nullptr);
    return dynamic_cast<T*>(r.CopyOf(original));
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
    if (!original) return nullptr;
    auto r = InstantiateTree(original->gameObject(), parent, false, &position, &rotation);
    return dynamic_cast<T*>(r.CopyOf(original));
}

// The first component of type T on an active object of the loaded scenes.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

}  // namespace platform

#include "platform/scene/Engine.h"

namespace platform {
template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (GameObject* go : Engine::Instance().AllObjects()) {
        if (!go || !go->IsAlive() || go->isTemplate() || !go->scene().isLoaded()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (T* c = go->GetComponent<T>()) {
            if constexpr (std::is_base_of_v<Behaviour, T>)
                if (!includeInactive && !c->enabled()) continue;
            return c;
        }
    }
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : Engine::Instance().AllObjects()) {
        if (!go || !go->IsAlive() || go->isTemplate() || !go->scene().isLoaded()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        go->GetComponents(out);
    }
    return out;
}
}  // namespace platform
