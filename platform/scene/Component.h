#pragma once
// Components live on scene objects; the engine calls their life-cycle hooks.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace platform {

class GameObject;
class Transform;

enum class SendMessageOptions { RequireReceiver = 0, DontRequireReceiver = 1 };

class Component : public Object {
public:
    Component() { AddKind(kComponent); }
    Component(const Component& other);  // copies values; the owner is set by the engine
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    const std::string& name() const override;
    void set_name(const std::string& name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    bool TryGetComponent(T*& out) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    void SendMessage(std::string_view operation, SendMessageOptions options = SendMessageOptions::RequireReceiver) const;

    // Whether the component counts as enabled on its own (Behaviour, Collider and Renderer can be switched).
    bool SelfEnabled() const { return selfEnabled_; }
    // Enabled and its object active in the hierarchy: what the engine runs.
    bool IsRunning() const { return running_; }
    bool HasAwoken() const { return awoken_; }
    // Kind checks for the engine's hot loops over an object's components, where a dynamic_cast costs.
    bool IsGameBehaviour() const { return IsKind(kGameBehaviour); }
    bool IsCollider() const { return IsKind(kCollider); }

    // A copy of this component for a copied tree. Registered types copy themselves through their copy
    // constructor; the engine installs this on first AddComponent<T>.
    using CloneFn = Component* (*)(const Component&);

protected:
    // Engine hooks, in life-cycle order. Components of the platform (colliders, cameras, ...) use them
    // to join and leave their systems; GameBehaviour turns them into Awake/OnEnable/OnDisable/OnDestroy.
    virtual void Internal_Awake() {}
    virtual void Internal_Enable() {}
    virtual void Internal_Disable() {}
    virtual void Internal_Destroy() {}
    // Called after the whole tree of a copy is made and its links retargeted, before Awake.
    virtual void Internal_AfterCopy() {}

    // For components with an `enabled` switch.
    void SetSelfEnabled(bool on);

private:
    friend class GameObject;
    friend class Engine;
    friend class InstantiateAccess;
    GameObject* gameObject_ = nullptr;
    CloneFn clone_ = nullptr;
    bool selfEnabled_ = true;
    bool awoken_ = false;
    bool running_ = false;
    bool destroyed_ = false;
};

// A component with an `enabled` switch.
class Behaviour : public Component {
public:
    bool enabled() const { return SelfEnabled(); }
    void set_enabled(bool on) { SetSelfEnabled(on); }
    bool isActiveAndEnabled() const { return IsRunning(); }
};

}  // namespace platform
