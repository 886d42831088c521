#pragma once
// A scene notification channel: listeners registered with an event run their responses when it is
// raised. The relations raise one after every change of a player standing.
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

namespace Game::Events {

class GameEventListener;

class GameEvent : public platform::GameBehaviour {
public:
    void RegisterListener(GameEventListener* listener);
    void UnregisterListener(GameEventListener* listener);
    // From the last listener to the first, so one may unregister itself while it responds.
    void Raise();
    int ListenerCount() const { return static_cast<int>(eventListeners.size()); }

private:
    std::vector<platform::Ref<GameEventListener>> eventListeners;
};

class GameEventListener : public platform::GameBehaviour {
public:
    platform::Ref<GameEvent> Event;
    // Set in scene data: operations sent by name to their objects, as a button's clicks are.
    std::vector<platform::ButtonCall> Response;
    // Listeners added from code.
    platform::Event<> OnResponse;

    void OnEnable() override;
    void OnDisable() override;
    void OnEventRaised();
};

}  // namespace Game::Events
