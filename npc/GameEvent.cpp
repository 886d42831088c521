/*
 * Keeps a list of listeners and calls them when an event is raised; a listener joins on enable,
 * leaves on disable, and runs its code listeners before its scene calls.
 */
#include "npc/GameEvent.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace Game::Events {

void GameEvent::RegisterListener(GameEventListener* listener) {
    if (!listener) return;
    for (const auto& l : eventListeners)
        if (l.get() == listener) return;
    eventListeners.emplace_back(listener);
}

void GameEvent::UnregisterListener(GameEventListener* listener) {
    std::erase_if(eventListeners, [listener](const platform::Ref<GameEventListener>& l) { return !l || l.get() == listener; });
}

void GameEvent::Raise() {
    for (size_t i = eventListeners.size(); i-- > 0;) {
        // A response may remove several listeners at once, so the index is checked against the
        // current size again.
        if (i >= eventListeners.size()) continue;
        if (GameEventListener* l = eventListeners[i].get()) l->OnEventRaised();
    }
}

void GameEventListener::OnEnable() {
    if (GameEvent* e = Event.get()) e->RegisterListener(this);
}

void GameEventListener::OnDisable() {
    if (GameEvent* e = Event.get()) e->UnregisterListener(this);
}

void GameEventListener::OnEventRaised() {
    OnResponse.Invoke();
    // Copied because a called operation may change Response during the loop.
    const std::vector<platform::ButtonCall> calls = Response;
    for (const platform::ButtonCall& c : calls)
        if (platform::GameObject* go = c.target.get()) go->SendMessage(c.operation, platform::SendMessageOptions::RequireReceiver);
}

}  // namespace Game::Events
