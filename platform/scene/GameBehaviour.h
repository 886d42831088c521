#pragma once
// The base of game components: life-cycle messages, timed routines and delayed calls by name.
#include <string>
#include <string_view>

#include "platform/scene/Routine.h"
#include "platform/scene/GameObject.h"

namespace platform {

class Collision;
class Collider;

class GameBehaviour : public Behaviour {
public:
    GameBehaviour() = default;
    GameBehaviour(const GameBehaviour& other) : Behaviour(other) {}
    ~GameBehaviour() override;

    // Life-cycle messages, in the engine's order.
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

    // Animation messages: root motion and limb targets.
    virtual void OnAnimatorMove() {}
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

    // Whether the engine has called Start.
    bool HasStarted() const { return started_; }

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;
    void Internal_Destroy() override;

private:
    friend class Engine;
    bool started_ = false;
    bool inUpdateList_ = false;
    long updateSlot_ = -1;
    // Set when a routine or delayed call was started since the component last stopped running.
    bool startedRoutines_ = false;
    bool startedInvokes_ = false;
};

}  // namespace platform
