#pragma once
// The base of game components: life-cycle messages, timed routines and delayed calls by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/scene/Routine.h"
#include "platform/scene/GameObject.h"

namespace platform {

class Collision;
class Collider;

// The messages the engine sends from per-message lists: a behaviour joins a list only when its type
// defines that message, so behaviours that define none cost nothing per frame.
enum class BehaviourMessage : uint8_t { FixedUpdate, Update, LateUpdate, ApplicationPause, ApplicationFocus, ApplicationQuit };
inline constexpr int kBehaviourMessageCount = 6;
inline constexpr uint8_t kAllBehaviourMessages = (1u << kBehaviourMessageCount) - 1;


class GameBehaviour : public Behaviour {
public:
    GameBehaviour() { AddKind(kGameBehaviour); }
    GameBehaviour(const GameBehaviour& other)
        : Behaviour(other), definedMessages_(other.definedMessages_), physicsMessages_(other.physicsMessages_) {
        AddKind(kGameBehaviour);
    }
    ~GameBehaviour() override;

    // Life-cycle messages, in the order they come.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Physics messages, delivered to the collider's object and to its body's object.
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    // A joint on this object broke under the given force; the joint is destroyed after.
    virtual void OnJointBreak(float breakForce) {}

    // Animation messages: root motion and limb targets. A behaviour that overrides OnAnimatorMove
    // takes over moving the object; the default one only counts that nobody did.
    virtual void OnAnimatorMove() { ++defaultAnimatorMoveCalls_; }
    virtual void OnAnimatorIK(int layerIndex) {}
    // Renderer visibility.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    // Immediate-mode developer interface.
    virtual void OnGUI() {}

    // Runs the routine's first part at once; the rest resumes as it asks.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

    // Delayed and repeating calls of a named operation (registered on the type's descriptor).
    void Invoke(std::string_view operation, float time);
    void InvokeRepeating(std::string_view operation, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;

    // Calls that reached the default OnAnimatorMove (read by the animator around its calls).
    static int defaultAnimatorMoveCalls() { return defaultAnimatorMoveCalls_; }

    // Whether the engine has called Start.
    bool HasStarted() const { return started_; }

    // The list messages type T defines, decided once per type at compile time: a message counts as
    // defined unless T still names the base's own do-nothing version (an override we cannot see,
    // e.g. a private one, counts as defined).
    template <class T>
    static constexpr uint8_t MessagesDefinedBy() {
        uint8_t m = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (GameBehaviour::*)()>; })
            m |= Bit(BehaviourMessage::FixedUpdate);
        if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), void (GameBehaviour::*)()>; })
            m |= Bit(BehaviourMessage::Update);
        if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (GameBehaviour::*)()>; })
            m |= Bit(BehaviourMessage::LateUpdate);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnApplicationPause), void (GameBehaviour::*)(bool)>;
                      })
            m |= Bit(BehaviourMessage::ApplicationPause);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnApplicationFocus), void (GameBehaviour::*)(bool)>;
                      })
            m |= Bit(BehaviourMessage::ApplicationFocus);
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnApplicationQuit), void (GameBehaviour::*)()>; })
            m |= Bit(BehaviourMessage::ApplicationQuit);
        return m;
    }
    // The same for the physics messages.
    template <class T>
    static constexpr uint8_t PhysicsMessagesDefinedBy() {
        uint8_t m = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), void (GameBehaviour::*)(Collider*)>; })
            m |= Bit(PhysicsMessage::TriggerEnter);
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerStay), void (GameBehaviour::*)(Collider*)>; })
            m |= Bit(PhysicsMessage::TriggerStay);
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerExit), void (GameBehaviour::*)(Collider*)>; })
            m |= Bit(PhysicsMessage::TriggerExit);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnCollisionEnter), void (GameBehaviour::*)(const Collision&)>;
                      })
            m |= Bit(PhysicsMessage::CollisionEnter);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnCollisionStay), void (GameBehaviour::*)(const Collision&)>;
                      })
            m |= Bit(PhysicsMessage::CollisionStay);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnCollisionExit), void (GameBehaviour::*)(const Collision&)>;
                      })
            m |= Bit(PhysicsMessage::CollisionExit);
        return m;
    }
    // Called where a behaviour of a known type is made (AddComponent<T>, the type's descriptor),
    // before it joins its object.
    template <class T>
    static void NoteMessagesOf(T* made) {
        static_cast<GameBehaviour*>(made)->definedMessages_ = MessagesDefinedBy<T>();
        static_cast<GameBehaviour*>(made)->physicsMessages_ = PhysicsMessagesDefinedBy<T>();
    }
    static constexpr uint8_t Bit(BehaviourMessage m) { return static_cast<uint8_t>(1u << static_cast<int>(m)); }
    static constexpr uint8_t Bit(PhysicsMessage m) { return static_cast<uint8_t>(1u << static_cast<int>(m)); }
    bool DefinesMessage(BehaviourMessage m) const { return (definedMessages_ & Bit(m)) != 0; }
    bool DefinesMessage(PhysicsMessage m) const { return (physicsMessages_ & Bit(m)) != 0; }
    bool HearsPhysics() const { return physicsMessages_ != 0; }
    uint8_t physicsMessages() const { return physicsMessages_; }

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    friend class Engine;
    static inline int defaultAnimatorMoveCalls_ = 0;
    bool started_ = false;
    // Every list message unless the type was known when the component was made (AddComponent<T>).
    uint8_t definedMessages_ = kAllBehaviourMessages;
    // Every physics message unless the type was known when the component was made.
    uint8_t physicsMessages_ = kAllPhysicsMessages;
    // Position in each message list while running, -1 when not in it; position in the start list.
    int32_t listSlots_[kBehaviourMessageCount] = {-1, -1, -1, -1, -1, -1};
    int32_t startSlot_ = -1;
    // Set when a routine or delayed call was started since the component last stopped running.
    bool startedRoutines_ = false;
    bool startedInvokes_ = false;
};

}  // namespace platform
