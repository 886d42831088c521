#pragma once
// The mission hub and its dispatcher of game events. So far the dispatcher forwards each event
// to the receivers registered with it; missions and achievements register when they arrive.
#include <vector>

#include "missions/SuicideAchievment.h"
#include "npc/Faction.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class HitEntity;

namespace Game::GlobalComponent::Qwest {

class IEvent {
public:
    virtual ~IEvent() = default;
    virtual void NpcKilledEvent(const platform::Vector3& position, Faction npcFaction, HitEntity* victim, HitEntity* killer) {}
    virtual void GetLevelEvent(int level) {}
    // The player's death cause, told at the end of the death screen.
    virtual void PlayerDeadEvent(SuicideAchievment::DethType type) {}
};

class EventDispatcher : public IEvent {
public:
    void NpcKilledEvent(const platform::Vector3& position, Faction npcFaction, HitEntity* victim, HitEntity* killer) override;
    void GetLevelEvent(int level) override;
    void PlayerDeadEvent(SuicideAchievment::DethType type) override;

    // Receivers are told in the order added; each is in the list once.
    void AddReceiver(IEvent* receiver);
    void RemoveReceiver(IEvent* receiver);

private:
    std::vector<IEvent*> receivers;
};

class GameEventManager : public platform::GameBehaviour {
public:
    static GameEventManager* Instance() { return instance.get(); }

    EventDispatcher Event;

    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<GameEventManager> instance;
};

}  // namespace Game::GlobalComponent::Qwest
