#pragma once
// Scene objects: a name, tag, layer, active switch, transform and ordered components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/scene/detail/ComponentCast.h"
#include "platform/scene/detail/SmallBlocks.h"

namespace platform {

class TypeInfo;

// The physics messages, told to the behaviours on a touching collider's object and its body's that
// define them (a crowd's sensors stay in touch with the people around them every physics step).
enum class PhysicsMessage : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
inline constexpr uint8_t kAllPhysicsMessages = (1u << 6) - 1;

class GameObject final : public Object {
public:
    // A new object in the scene being built, else the active scene. Owned by the engine: keep Ref<>s.
    static GameObject* Create(const std::string& name = "New Game Object");
    // A template: lives outside every scene, never runs life-cycle code; copies of it do.
    static GameObject* CreateTemplate(const std::string& name);
    template <class... C>
    static GameObject* CreateWith(const std::string& name) {
        GameObject* go = Create(name);
        (go->AddComponent<C>(), ...);
        return go;
    }

    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void set_name(const std::string& n) override { name_ = n; }
    const std::string& tag() const { return *tag_; }
    void set_tag(const std::string& t);
    bool CompareTag(std::string_view t) const { return *tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool isTemplate() const { return isTemplate_; }
    bool isStatic = false;

    Transform* transform() const { return transform_; }
    Scene scene() const;

    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        if constexpr (std::is_base_of_v<Transform, T>) {
            // A transform kind (a rect transform) takes the place of the object's transform.
            if (auto* existing = dynamic_cast<T*>(transform_)) return existing;
        }
        auto* c = new T();
        if constexpr (std::is_copy_constructible_v<T>)
            c->clone_ = [](const Component& src) -> Component* { return new T(static_cast<const T&>(src)); };
        if constexpr (requires { T::template NoteMessagesOf<T>(c); }) T::template NoteMessagesOf<T>(c);
        if constexpr (std::is_base_of_v<Transform, T>)
            AdoptTransform(c);
        else
            AttachComponent(c);
        return c;
    }

    // A component of a described type, made by its name (scene files); null when the type has no
    // factory or is no component.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = detail::CachedCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = detail::CachedCast<T>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents(out);
        for (Transform* child : transform_->children())
            child->gameObject()->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = transform_; t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (!includeInactive && !go->activeInHierarchy()) continue;
            if (auto* c = go->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Transform* t = transform_; t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (!includeInactive && !go->activeInHierarchy()) continue;
            go->GetComponents(out);
        }
        return out;
    }

    int componentCount() const { return static_cast<int>(components_.size()); }
    Component* GetComponentAtIndex(int i) const { return components_.at(static_cast<size_t>(i)).get(); }

    // Calls the named operation on every component of this object that has it.
    void SendMessage(std::string_view operation, SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // The same on this object and every descendant.
    void BroadcastMessage(std::string_view operation, SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(std::string_view operation, SendMessageOptions options = SendMessageOptions::RequireReceiver);

    // Whether any component is a game behaviour that defines a physics message, or that one
    // (physics messages skip objects where nobody hears them).
    bool HearsPhysics() const { return physicsHeard_ != 0; }
    bool Hears(PhysicsMessage m) const { return (physicsHeard_ & (1u << static_cast<int>(m))) != 0; }

    // First active object with that name in the loaded scenes ("a/b" searches by path from a root).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class InstantiateAccess;
    GameObject(std::string name, bool isTemplate);
    void AttachComponent(Component* c);
    // Swaps in a new transform, carrying over placement, parent and children.
    void AdoptTransform(Transform* t);
    // Adds what a joining behaviour hears; after one left, works it out again from those left.
    void NoteHearer(const Component* c);
    void RecountHearers();
    // After a move in the tree: starts or stops the components below when the object's being
    // active in the tree changed (a child taken out of a switched-off parent comes back to life).
    void FollowActiveInTree(bool wasActive);

    // Kept small (two cache lines): a frame that makes or destroys many objects walks them all.
    std::string name_;
    const std::string* tag_;  // one of the defined tags, which are never removed
    int layer_ = 0;
    bool activeSelf_ = true;
    bool isTemplate_ = false;
    bool destroyed_ = false;
    int sceneHandle_ = 0;
    uint32_t registryIndex_ = 0;
    uint8_t physicsHeard_ = 0;  // the physics messages its game behaviours define, together
    Transform* transform_ = nullptr;
    // From the object store, next to the components of the objects made around it.
    std::vector<std::unique_ptr<Component>, detail::SmallBlockAllocator<std::unique_ptr<Component>>> components_;
};

// Component's forwarding queries.
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
bool Component::TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentsInParent<T>(includeInactive) : std::vector<T*>{};
}

// Tags and layers by name.
class Tags {
public:
    static bool Exists(std::string_view tag);
    static void Add(const std::string& tag);
};
class LayerNames {
public:
    // Number of a named layer, -1 when there is none.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static void SetName(int layer, const std::string& name);
    // A mask of the named layers (unknown names are skipped).
    static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace platform
