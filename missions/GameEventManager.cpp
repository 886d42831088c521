#include "missions/GameEventManager.h"

#include <algorithm>

namespace Game::GlobalComponent::Qwest {

platform::Ref<GameEventManager> GameEventManager::instance;

void EventDispatcher::AddReceiver(IEvent* receiver) {
    if (receiver && std::find(receivers.begin(), receivers.end(), receiver) == receivers.end()) receivers.push_back(receiver);
}

void EventDispatcher::RemoveReceiver(IEvent* receiver) {
    receivers.erase(std::remove(receivers.begin(), receivers.end(), receiver), receivers.end());
}

void EventDispatcher::NpcKilledEvent(const platform::Vector3& position, Faction npcFaction, HitEntity* victim, HitEntity* killer) {
    auto copy = receivers;  // a receiver may leave while told
    for (IEvent* r : copy) r->NpcKilledEvent(position, npcFaction, victim, killer);
}

void EventDispatcher::GetLevelEvent(int level) {
    auto copy = receivers;
    for (IEvent* r : copy) r->GetLevelEvent(level);
}

void EventDispatcher::PlayerDeadEvent(SuicideAchievment::DethType type) {
    auto copy = receivers;
    for (IEvent* r : copy) r->PlayerDeadEvent(type);
}

void GameEventManager::Awake() {
    if (!instance) instance = this;
}

void GameEventManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

}  // namespace Game::GlobalComponent::Qwest
