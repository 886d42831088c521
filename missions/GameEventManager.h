#pragma once
// The mission hub of the gameplay scene: builds the mission list from the authoring tree when it
// registers, offers the missions the player may take (a pooled start marker each), starts,
// resolves and fails them, keeps the marked mission the arrow follows, and dispatches the twelve
// game events to the active missions' current tasks and to the open achievements.
#include <memory>
#include <string>
#include <vector>

#include "missions/IEvent.h"
#include "missions/Qwest.h"
#include "platform/core/Collections.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class MarkForMiniMap;

class CharacterSensor;

namespace Game::GlobalComponent::Qwest {

class Achievement;
class QwestStart;
class QwestPoint;
class QwestVehiclePoint;

// The completed missions and the arrow switch, read from the profile on every access.
class QwestProfile {
public:
    static platform::Dictionary<std::string, bool> QwestStatus();
    static void set_QwestStatus(const platform::Dictionary<std::string, bool>& value);
    static bool QwestArrow();
    static void set_QwestArrow(bool value);
};

class GameEventManager : public platform::GameBehaviour {
public:
    // The dispatcher: each event goes to a copy of the active missions' current tasks (only the
    // timed mission's while it runs), then to a copy of the open achievements.
    class GameEvent : public IEvent {
    public:
        explicit GameEvent(GameEventManager* hub) : hub(hub) {}
        void PlayerDeadEvent(SuicideAchievment::DethType type) override;
        void NpcKilledEvent(const platform::Vector3& position, Faction npcFaction, HitEntity* victim, HitEntity* killer) override;
        void PickedQwestItemEvent(const platform::Vector3& position, QwestPickupType pickupType, BaseTask* relatedTask) override;
        void PointReachedEvent(const platform::Vector3& position, BaseTask* task) override;
        void PointReachedByVehicleEvent(const platform::Vector3& position, BaseTask* task, DrivableVehicle* vehicle) override;
        void GetIntoVehicleEvent(DrivableVehicle* vehicle) override;
        void GetOutVehicleEvent(DrivableVehicle* vehicle) override;
        void PickUpCollectionEvent(const std::string& collectionName) override;
        void GetLevelEvent(int level) override;
        void GetShopEvent() override;
        void VehicleDrawingEvent(DrivableVehicle* vehicle) override;
        void BuyItemEvent(Game::Items::GameItem* item) override;

    private:
        template <class F>
        void ToTasks(F&& call);
        template <class F>
        void ToAchievements(F&& call);
        GameEventManager* hub;
    };

    // The mission list as typed text, rewritten from the authoring tree at every registration.
    std::string QwestData;
    platform::Ref<platform::Transform> MMMark;
    platform::Ref<platform::Transform> MapMarksListTransform;
    platform::Ref<QwestStart> QwestStartPrefab;
    platform::Ref<QwestPoint> QwestPointPrefab;
    platform::Ref<QwestVehiclePoint> QwestVehiclePointPrefab;
    bool AchievmentsReset = false;

    std::vector<std::shared_ptr<Qwest>> allQwests;
    std::vector<std::shared_ptr<Qwest>> availableQwests;
    std::vector<std::shared_ptr<Qwest>> ActiveQwests;
    std::vector<std::shared_ptr<Qwest>> nextQuests;
    std::shared_ptr<Qwest> MarkedQwest;
    std::shared_ptr<Qwest> CurrentTimeQwest;
    bool MassacreTaskActive = false;
    std::vector<platform::Ref<Achievement>> allAchievements;
    std::vector<platform::Ref<Achievement>> activeAchievements;

    GameEventManager();
    GameEventManager(const GameEventManager& other);
    ~GameEventManager() override;

    // The registered hub, else the one in the scene; never created.
    static GameEventManager* Instance();

    // Read-only: every game event is raised here.
    GameEvent Event;
    bool TimeQwestActive() const { return CurrentTimeQwest != nullptr; }
    bool TaskSelectionAvailable() const { return !MassacreTaskActive; }

    void StartQwest(const std::shared_ptr<Qwest>& qwest);
    void QwestResolved(const std::shared_ptr<Qwest>& qwest);
    void QwestFailed(const std::shared_ptr<Qwest>& qwest);
    void PlaceQuestOnMap(const std::shared_ptr<Qwest>& qwest);
    void GenerateQwestStartPoint(const std::shared_ptr<Qwest>& qwest);
    void ToggleQwestMark(Qwest& qwest, bool on);
    void RefreshQwestArrow();
    void SaveAchievements();
    void LoadAchievements();
    void OnExitInMenu();
    void OnPausePanelOpen();
    // The offered or active mission with this name, or none.
    std::shared_ptr<Qwest> Find(const std::string& name) const;
    // Whether the start marker of this mission stands in the world.
    QwestStart* StartMarkerOf(const Qwest& qwest) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    friend class GameEvent;
    static platform::Ref<GameEventManager> instance;
    std::vector<platform::Ref<QwestStart>> startMarkers;
    // The map mark on `MMMark`, looked up once.
    platform::Ref<MarkForMiniMap> targetMark_;
    bool targetMarkLooked_ = false;
};

// The pooled start marker of an offered mission: the player walking into it starts the mission.
class QwestStart : public platform::GameBehaviour {
public:
    std::shared_ptr<Game::GlobalComponent::Qwest::Qwest> Qwest;
    void OnTriggerEnter(platform::Collider* other) override;
};

}  // namespace Game::GlobalComponent::Qwest
