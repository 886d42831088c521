/*
 * Keeps a scene's missions and achievements and tells them what happens in the game. Awake reads
 * the missions from QwestData, offers those whose turn has come and loads the achievements.
 * StartQwest moves a mission from availableQwests to ActiveQwests; it leaves through QwestResolved
 * or QwestFailed, which put new offers on the map. Start markers borrowed from the pool carry the
 * offers and start them when the player walks in. GameEvent passes events on to current tasks,
 * achievements or both. While CurrentTimeQwest is set, other missions neither start, resolve nor
 * hear events.
 */
#include "missions/GameEventManager.h"

#include <algorithm>

#include "foundation/BackgroundMusic.h"
#include "foundation/BaseProfile.h"
#include "foundation/PointSoundManager.h"
#include "foundation/PoolManager.h"
#include "foundation/VerdanSerializier.h"
#include "platform/core/ScratchList.h"
#include "frontend/InGameLogManager.h"
#include "frontend/MarkForMiniMap.h"
#include "frontend/UIMarkManager.h"
#include "frontend/UIGame.h"
#include "missions/Achievement.h"
#include "missions/QwestMaker.h"
#include "missions/QwestPanel.h"
#include "missions/QwestProfileList.h"
#include "missions/TravelTasks.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "player/CharacterSensor.h"

namespace Game::GlobalComponent::Qwest {

platform::Ref<GameEventManager> GameEventManager::instance;

// ---- QwestProfile ----

platform::Dictionary<std::string, bool> QwestProfile::QwestStatus() {
    // A finished mission is known by its name being a key; the code here asks ContainsKey and does
    // not look at the bool. An empty dictionary means that no mission is done.
    return BaseProfile::ResolveValue(std::string("QwestStatus"), platform::Dictionary<std::string, bool>{});
}

void QwestProfile::set_QwestStatus(const platform::Dictionary<std::string, bool>& value) {
    BaseProfile::StoreValue(value, "QwestStatus");
}

bool QwestProfile::QwestArrow() { return BaseProfile::ResolveValue(std::string("QwestArrow"), true); }

void QwestProfile::set_QwestArrow(bool value) { BaseProfile::StoreValue(value, "QwestArrow"); }

// ---- The dispatcher ----

template <class F>
void GameEventManager::GameEvent::ToTasks(F&& call) {
    // A copy: a task may start, end or fail missions while it is told. In a lent list, since
    // every death and pick-up tells them.
    platform::ScratchList<std::shared_ptr<Qwest>> active;
    active->assign(hub->ActiveQwests.begin(), hub->ActiveQwests.end());
    // Read once before the loop, so the choice of listeners holds for the whole event: if the
    // timed mission ends while its task is told, the other missions still miss this event.
    std::shared_ptr<Qwest> timed = hub->CurrentTimeQwest;
    for (const auto& qwest : active) {
        if (timed && qwest != timed) continue;
        if (BaseTask* task = qwest->GetCurrentTask()) call(*task);
    }
}

template <class F>
void GameEventManager::GameEvent::ToAchievements(F&& call) {
    platform::ScratchList<platform::Ref<Achievement>> active;
    active->assign(hub->activeAchievements.begin(), hub->activeAchievements.end());
    for (const auto& a : active)
        if (Achievement* achievement = a.get()) call(*achievement);
}

void GameEventManager::GameEvent::PlayerDeadEvent(SuicideAchievment::DethType type) {
    // Tasks only care that the player died, not how.
    ToTasks([](BaseTask& t) { t.PlayerDeadEvent(SuicideAchievment::DethType::None); });
    ToAchievements([type](Achievement& a) { a.PlayerDeadEvent(type); });
}

void GameEventManager::GameEvent::NpcKilledEvent(const platform::Vector3& position, Faction npcFaction, HitEntity* victim,
                                                 HitEntity* killer) {
    ToTasks([&](BaseTask& t) { t.NpcKilledEvent(position, npcFaction, victim, killer); });
    ToAchievements([&](Achievement& a) { a.NpcKilledEvent(position, npcFaction, victim, killer); });
}

void GameEventManager::GameEvent::PickedQwestItemEvent(const platform::Vector3& position, QwestPickupType pickupType,
                                                       BaseTask* relatedTask) {
    // relatedTask is handed to every listening task instead of being used to pick one, so a task
    // has to check for itself whether the item is its own.
    ToTasks([&](BaseTask& t) { t.PickedQwestItemEvent(position, pickupType, relatedTask); });
    ToAchievements([&](Achievement& a) { a.PickedQwestItemEvent(position, pickupType, relatedTask); });
}

void GameEventManager::GameEvent::PointReachedEvent(const platform::Vector3& position, BaseTask* task) {
    ToTasks([&](BaseTask& t) { t.PointReachedEvent(position, task); });
    ToAchievements([&](Achievement& a) { a.PointReachedEvent(position, task); });
}

void GameEventManager::GameEvent::PointReachedByVehicleEvent(const platform::Vector3& position, BaseTask* task,
                                                             DrivableVehicle* vehicle) {
    ToTasks([&](BaseTask& t) { t.PointReachedByVehicleEvent(position, task, vehicle); });
    ToAchievements([&](Achievement& a) { a.PointReachedByVehicleEvent(position, task, vehicle); });
}

void GameEventManager::GameEvent::GetIntoVehicleEvent(DrivableVehicle* vehicle) {
    ToTasks([&](BaseTask& t) { t.GetIntoVehicleEvent(vehicle); });
    ToAchievements([&](Achievement& a) { a.GetIntoVehicleEvent(vehicle); });
}

void GameEventManager::GameEvent::GetOutVehicleEvent(DrivableVehicle* vehicle) {
    ToTasks([&](BaseTask& t) { t.GetOutVehicleEvent(vehicle); });
    ToAchievements([&](Achievement& a) { a.GetOutVehicleEvent(vehicle); });
}

void GameEventManager::GameEvent::PickUpCollectionEvent(const std::string& collectionName) {
    // Collections, levels, shop visits and vehicle drawing go to achievements alone; no task hears
    // of them, timed mission or not.
    ToAchievements([&](Achievement& a) { a.PickUpCollectionEvent(collectionName); });
}

void GameEventManager::GameEvent::GetLevelEvent(int level) {
    ToAchievements([&](Achievement& a) { a.GetLevelEvent(level); });
}

void GameEventManager::GameEvent::GetShopEvent() {
    ToAchievements([](Achievement& a) { a.GetShopEvent(); });
}

void GameEventManager::GameEvent::VehicleDrawingEvent(DrivableVehicle* vehicle) {
    ToAchievements([&](Achievement& a) { a.VehicleDrawingEvent(vehicle); });
}

void GameEventManager::GameEvent::BuyItemEvent(Game::Items::GameItem* item) {
    ToTasks([&](BaseTask& t) { t.BuyItemEvent(item); });
}

// ---- The hub ----

GameEventManager::GameEventManager() : Event(this) {}

// Event is built on this instead of being copied, or the copy would send its events to the
// missions of the source. The mission and achievement lists are not copied; Awake fills them.
GameEventManager::GameEventManager(const GameEventManager& other)
    : platform::GameBehaviour(other), QwestData(other.QwestData), MMMark(other.MMMark),
      MapMarksListTransform(other.MapMarksListTransform), QwestStartPrefab(other.QwestStartPrefab),
      QwestPointPrefab(other.QwestPointPrefab),
      QwestVehiclePointPrefab(other.QwestVehiclePointPrefab), AchievmentsReset(other.AchievmentsReset), Event(this) {}

GameEventManager::~GameEventManager() = default;

GameEventManager* GameEventManager::Instance() {
    if (!instance) instance = platform::FindObjectOfType<GameEventManager>();
    return instance.get();
}

void GameEventManager::Awake() {
    if (!instance) {
        instance = this;
        // The in-game screen registers first; without it (tests, other scenes) there is nothing to hear.
        if (Game::UI::UIGame* screen = Game::UI::UIGame::Instance()) {
            screen->OnExitInMenu.Add(platform::Delegate<void()>::Bind(this, &GameEventManager::OnExitInMenu));
            screen->OnPausePanelOpen.Add(platform::Delegate<void()>::Bind(this, &GameEventManager::OnPausePanelOpen));
        }
    }
    // Hidden before any mission is offered, because PlaceQuestOnMap further down switches on the
    // marks that are needed; doing this later would hide them again.
    if (platform::Transform* marks = MapMarksListTransform.get())
        for (int i = 0; i < marks->childCount(); ++i)
            if (platform::GameObject* mark = marks->GetChild(i)->gameObject(); mark->activeSelf()) mark->SetActive(false);

    // A bad link in the tree stops the build; the hub goes on with the data it had.
    if (QwestMaker* maker = gameObject()->GetComponent<QwestMaker>()) {
        try {
            maker->Rebuild();
        } catch (const platform::Exception& e) {
            platform::Debug::LogError(e.what());
        }
    }
    std::vector<std::string> problems;
    if (!QwestData.empty()) {
        try {
            // Null entries are dropped, so allQwests holds none and the loops below and Find can
            // use its entries untested. Reported problems are only logged: unlike an exception,
            // they do not keep the missions that were read from being used.
            auto read = platform::json::DeserializeAs<std::vector<std::shared_ptr<Qwest>>>(QwestData, &problems);
            for (auto& q : read)
                if (q) allQwests.push_back(std::move(q));
        } catch (const platform::Exception& e) {
            platform::Debug::LogError(std::string("GameEventManager: the mission data does not read: ") + e.what());
        }
    }
    for (const std::string& p : problems) platform::Debug::LogError("GameEventManager: mission data: " + p);

    const platform::Dictionary<std::string, bool> completed = QwestProfile::QwestStatus();
    for (const auto& qwest : allQwests) {
        // A mission is offered when it is not done and its parent, if it has one, is. In a chain
        // A, B, C with only A recorded, A is skipped, B is placed, and C waits since B is missing.
        if (completed.ContainsKey(qwest->Name)) continue;
        std::shared_ptr<Qwest> parent = qwest->Parent();
        if (parent && !completed.ContainsKey(parent->Name)) continue;
        PlaceQuestOnMap(qwest);
    }

    allAchievements.clear();
    activeAchievements.clear();
    for (Achievement* a : gameObject()->GetComponentsInChildren<Achievement>()) {
        if (!a->enabled()) continue;
        a->Init();
        allAchievements.emplace_back(a);
    }
    // Init must have run by now: with AchievmentsReset set, the freshly initialised state is saved
    // first and the load then follows. isDone is looked at only after loading, so achievements
    // finished earlier stay out of activeAchievements.
    if (AchievmentsReset) SaveAchievements();
    LoadAchievements();
    for (const auto& a : allAchievements)
        if (a && !a->achiveParams.isDone) activeAchievements.push_back(a);
    // The lists the dispatcher lends itself at every death and pick-up, made now with room for all
    // (a handler told of one event may raise another: two deep).
    platform::ScratchList<std::shared_ptr<Qwest>>::Keep(2, allQwests.size());
    platform::ScratchList<platform::Ref<Achievement>>::Keep(2, allAchievements.size());
}

void GameEventManager::OnDestroy() {
    if (instance.get() == this) {
        instance = nullptr;
        if (Game::UI::UIGame* screen = Game::UI::UIGame::Instance()) {
            screen->OnExitInMenu.Remove(platform::Delegate<void()>::Bind(this, &GameEventManager::OnExitInMenu));
            screen->OnPausePanelOpen.Remove(platform::Delegate<void()>::Bind(this, &GameEventManager::OnPausePanelOpen));
        }
    }
    // The start markers are the pool's and outlive the hub: they let go of their missions.
    for (const auto& m : startMarkers)
        if (QwestStart* marker = m.get()) marker->Qwest = nullptr;
    startMarkers.clear();
    // The missions hold no link back to the hub; letting go of the lists frees them all.
    MarkedQwest = nullptr;
    CurrentTimeQwest = nullptr;
    nextQuests.clear();
    ActiveQwests.clear();
    availableQwests.clear();
    allQwests.clear();
}

void GameEventManager::PlaceQuestOnMap(const std::shared_ptr<Qwest>& qwest) {
    // Listed before the marker is made, so without a template or a marker from the pool the
    // mission is still available to StartQwest; it then has neither start marker nor map mark.
    availableQwests.push_back(qwest);
    GenerateQwestStartPoint(qwest);
}

void GameEventManager::GenerateQwestStartPoint(const std::shared_ptr<Qwest>& qwest) {
    QwestStart* prefab = QwestStartPrefab.get();
    if (!prefab) {
        platform::Debug::LogError("GameEventManager: no start marker template for \"" + qwest->Name + "\"");
        return;
    }
    PoolManager* pool = PoolManager::Instance();
    QwestStart* marker = pool->GetFromPool(prefab);
    if (!marker) return;
    platform::Ref<QwestStart> link(marker);
    // When the marker goes back to the pool it drops its mission, so an idle marker does not keep
    // one alive and StartMarkerOf no longer matches it. The lambda holds a Ref, tested on use,
    // instead of a bare pointer.
    pool->AddBeforeReturnEvent(marker, PoolEventProcessor::PoolEvent([link](platform::GameObject*) {
                                   if (QwestStart* m = link.get()) m->Qwest = nullptr;
                               }));
    marker->Qwest = qwest;
    std::erase_if(startMarkers, [](const platform::Ref<QwestStart>& m) { return !m || !m->Qwest; });
    startMarkers.push_back(link);
    marker->transform()->set_localPosition(qwest->StartPosition);
    // A radius of 0 gives scale 1 and a radius of 1.5 gives 2.5; the added 1 keeps a marker
    // without extra radius from shrinking to nothing.
    const float scale = qwest->AdditionalStartPointRadius + 1.0f;
    marker->transform()->set_localScale(platform::Vector3(scale, scale, scale));
    ToggleQwestMark(*qwest, true);
}

void GameEventManager::ToggleQwestMark(Qwest& qwest, bool on) {
    // -1 stands for a mission without a map mark. Other numbers are child positions counted from
    // 0: with four children, 3 is the last that works and 4 is ignored. The mark found is kept in
    // the mission, so later calls skip the lookup.
    if (qwest.MMMarkId == -1) return;
    if (!qwest.MarkForMiniMap) {
        platform::Transform* marks = MapMarksListTransform.get();
        // A mark number past the list's children has no mark.
        if (!marks || qwest.MMMarkId < 0 || qwest.MMMarkId >= marks->childCount()) return;
        qwest.MarkForMiniMap = marks->GetChild(qwest.MMMarkId);
    }
    platform::Transform* mark = qwest.MarkForMiniMap.get();
    if (!mark) return;
    if (on) {
        mark->set_position(qwest.StartPosition);
        mark->gameObject()->SetActive(true);
    } else {
        mark->gameObject()->SetActive(false);
    }
}

namespace {
bool Contains(const std::vector<std::shared_ptr<Qwest>>& list, const std::shared_ptr<Qwest>& q) {
    return std::find(list.begin(), list.end(), q) != list.end();
}
void Erase(std::vector<std::shared_ptr<Qwest>>& list, const std::shared_ptr<Qwest>& q) {
    auto it = std::find(list.begin(), list.end(), q);
    if (it != list.end()) list.erase(it);
}
}  // namespace

void GameEventManager::StartQwest(const std::shared_ptr<Qwest>& qwest) {
    // Requiring the mission to be on offer makes a second start of it do nothing, since the first
    // one removes it from availableQwests.
    if (!qwest || TimeQwestActive() || !Contains(availableQwests, qwest)) return;
    platform::Debug::Log("startQwest");
    // Added before Init, so anything Init sets off already finds the mission among the active
    // ones.
    ActiveQwests.push_back(qwest);
    qwest->Init();
    MarkedQwest = qwest;
    RefreshQwestArrow();
    Erase(availableQwests, qwest);
    ToggleQwestMark(*qwest, false);
    if (qwest->IsTimeQwest()) {
        CurrentTimeQwest = qwest;
        if (BackgroundMusic* music = BackgroundMusic::Instance()) music->PlayTimeQuestClip();
    }
}

// The caller has to hold its own pointer: qwest is a reference, and the hub's CurrentTimeQwest and
// list entries are cleared while it is still in use. A mission that reports in while a different
// timed one runs is ignored and stays active.
void GameEventManager::QwestResolved(const std::shared_ptr<Qwest>& qwest) {
    if (!qwest) return;
    if (CurrentTimeQwest && CurrentTimeQwest != qwest) return;
    if (CurrentTimeQwest == qwest) {
        CurrentTimeQwest = nullptr;
        if (BackgroundMusic* music = BackgroundMusic::Instance()) music->StopTimeQuestClip();
    }
    nextQuests.clear();
    Erase(ActiveQwests, qwest);
    // A repeatable mission is not recorded as done and offers only itself again, not the missions
    // after it. Any other is recorded once and opens its followers: finishing A with followers B
    // and C puts both on the map.
    if (qwest->RepeatableQuest) {
        nextQuests.push_back(qwest);
    } else {
        platform::Dictionary<std::string, bool> completed = QwestProfile::QwestStatus();
        if (!completed.ContainsKey(qwest->Name)) {
            completed[qwest->Name] = true;
            QwestProfile::set_QwestStatus(completed);
        }
        for (const auto& next : qwest->QwestTree)
            if (next) nextQuests.push_back(next);
    }
    const std::vector<std::shared_ptr<Qwest>> offers = nextQuests;
    for (const auto& next : offers) {
        PlaceQuestOnMap(next);
        // The end of the chain starts the game's progress over from the next scene on.
        if (next->Name == "Steal a car 2") BaseProfile::ClearBaseDataAtlastLevel();
    }
    if (MarkedQwest == qwest) {
        MarkedQwest = ActiveQwests.empty() ? nullptr : ActiveQwests.front();
        RefreshQwestArrow();
    }
}

void GameEventManager::QwestFailed(const std::shared_ptr<Qwest>& qwest) {
    // Only an active mission can fail, so a repeated report does nothing. No progress is recorded
    // and no followers are opened; the same mission is offered again at its start point.
    if (!qwest || !Contains(ActiveQwests, qwest)) return;
    if (BaseTask* task = qwest->GetCurrentTask()) task->Finished();
    Erase(ActiveQwests, qwest);
    if (MarkedQwest == qwest) {
        MarkedQwest = ActiveQwests.empty() ? nullptr : ActiveQwests.front();
        RefreshQwestArrow();
    }
    PlaceQuestOnMap(qwest);
    if (InGameLogManager* log = InGameLogManager::InstanceOrNull()) log->RegisterNewMessage(MessageType::QuestFailed, qwest->QwestTitle);
    if (PointSoundManager* sounds = PointSoundManager::Instance()) sounds->PlaySoundAtPoint(platform::Vector3::zero(), "QwestFailed");
    if (CurrentTimeQwest == qwest) {
        CurrentTimeQwest = nullptr;
        if (BackgroundMusic* music = BackgroundMusic::Instance()) music->StopTimeQuestClip();
    }
}

void GameEventManager::RefreshQwestArrow() {
    UIMarkManager* marks = UIMarkManager::Instance();
    if (!marks) return;
    platform::Transform* target = MarkedQwest ? MarkedQwest->GetQwestTarget() : nullptr;
    // The stored QwestArrow setting can hide the arrow even when there is a target; Update does
    // not ask for it, so the map mark is shown regardless.
    const bool show = target && QwestProfile::QwestArrow();
    if (show) marks->set_TargetStaticMark(target);
    marks->ActivateStaticMark(show);
    // The arrow switches itself off while there is nothing to point at; a new target brings it back.
    if (DirectionArrow* arrow = DirectionArrow::Instance(); arrow && arrow->gameObject()->activeSelf() != show)
        arrow->gameObject()->SetActive(show);
}

void GameEventManager::Update() {
    platform::Transform* mark = MMMark.get();
    if (!mark) return;
    if (!mark->gameObject()->activeSelf()) mark->gameObject()->SetActive(true);
    platform::Transform* target = MarkedQwest ? MarkedQwest->GetQwestTarget() : nullptr;
    // The flag records that the search was made, not that it succeeded, so an object without a
    // MarkForMiniMap is not searched again every frame.
    if (!targetMarkLooked_) {
        targetMark_ = mark->gameObject()->GetComponent<MarkForMiniMap>();
        targetMarkLooked_ = true;
    }
    MarkForMiniMap* icon = targetMark_.get();
    // The position is set every frame because the target can move or change with the task. Without
    // a target the mark's object stays active and just its icon is hidden.
    if (target) {
        mark->set_position(target->position());
        if (icon && !icon->drawing) icon->ShowIcon();
    } else if (icon && icon->drawing) {
        icon->HideIcon();
    }
}

void GameEventManager::SaveAchievements() {
    // Goes through all achievements, not only the active ones, so one completed since the last
    // save is written too.
    for (const auto& a : allAchievements)
        if (Achievement* achievement = a.get()) achievement->SaveAchiev();
}

void GameEventManager::LoadAchievements() {
    for (const auto& a : allAchievements)
        if (Achievement* achievement = a.get()) achievement->LoadAchiev();
}

void GameEventManager::OnExitInMenu() { SaveAchievements(); }

void GameEventManager::OnPausePanelOpen() { SaveAchievements(); }

void GameEventManager::OnApplicationPause(bool paused) {
    if (paused) SaveAchievements();
}

void GameEventManager::OnApplicationQuit() { SaveAchievements(); }

std::shared_ptr<Qwest> GameEventManager::Find(const std::string& name) const {
    for (const auto& q : allQwests)
        if (q->Name == name) return q;
    return nullptr;
}

QwestStart* GameEventManager::StartMarkerOf(const Qwest& qwest) const {
    for (const auto& m : startMarkers)
        if (m && m->Qwest.get() == &qwest) return m.get();
    return nullptr;
}

// ---- The start marker ----

void QwestStart::OnTriggerEnter(platform::Collider* other) {
    GameEventManager* hub = GameEventManager::Instance();
    // During a timed mission the marker is left in place, so it can be used once that mission
    // ends. The sensor has to be on the same object as the collider, or the touch is ignored.
    if (!hub || hub->TimeQwestActive() || !other || !other->gameObject()->GetComponent<CharacterSensor>()) return;
    platform::Debug::Log("trigger");
    // A local copy, because StartQwest works through a reference and the marker's own link is
    // cleared when it returns to the pool.
    std::shared_ptr<Game::GlobalComponent::Qwest::Qwest> qwest = Qwest;
    hub->StartQwest(qwest);
    PoolManager::Instance()->ReturnToPool(gameObject());
}

}  // namespace Game::GlobalComponent::Qwest
