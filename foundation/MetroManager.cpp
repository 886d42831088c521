/*
 * Carries the player between stations through state held by the manager: CurrentMetro is where he
 * is, TerminusMetro where he wants to go, InMetro blocks a second entry. Station triggers set
 * CurrentMetro and may start the entry, whose callback enlarges the map and opens the panel. The
 * panel only reads that state to dress and animate the station marks. TakeTheSubway needs both
 * stations set; the exit then makes the destination the current station and clears the terminus.
 * Links to other objects may be empty at any time, so they are tested before use.
 */
#include "foundation/MetroManager.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "frontend/MarkForMiniMap.h"
#include "frontend/MenuPanelManager.h"
#include "frontend/MiniMap.h"
#include "frontend/UIGame.h"
#include "npc/FactionsManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Time.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"

using platform::Vector3;

namespace Game::GlobalComponent {

// ---- A station ----

void Metro::Start() {
    if (MetroManager* manager = MetroManager::Instance()) manager->RegisterMetro(this);
    if (!MetroMark) MetroMark = GetComponentInChildren<MetroMarkForMiniMap>(true);
    if (MetroMarkForMiniMap* mark = MetroMark.get(); mark && !mark->MainMetro) mark->MainMetro = this;
}

// A collider on a child of the player counts too, since the search goes up through the parents.
// The player's own transform is returned, not the collider's, so height tests measure the body.
// With no interactions manager the vehicle test is skipped.
platform::Transform* Metro::PlayerOnFoot(platform::Collider* other) {
    if (!other) return nullptr;
    ::Player* player = other->GetComponentInParent<::Player>();
    if (!player || player != PlayerInteractionsManager::Player() || player->IsFlying()) return nullptr;
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    if (pim && pim->inVehicle) return nullptr;
    return player->transform();
}

void Metro::OnTriggerStay(platform::Collider* other) {
    // InstanceExists is asked before Instance because Instance logs an error when no manager is
    // registered.
    if (!PlayerOnFoot(other) || !MetroManager::InstanceExists()) return;
    MetroManager* manager = MetroManager::Instance();
    // During a ride the prompt must stay hidden, and the station must not be replaced by one the
    // player merely touches.
    if (!manager->InMetro) manager->NearStation(this);
}

void Metro::OnTriggerEnter(platform::Collider* other) {
    platform::Transform* body = PlayerOnFoot(other);
    if (!body || !MetroManager::InstanceExists()) return;
    // Only someone who has come down the entrance goes in by himself.
    if (body->position().y - transform()->position().y < MetroHight) {
        // With MetroHight at -2, a station at height 10 takes in a body at 7.5 (difference -2.5)
        // but not one at 8.5 (difference -1.5).
        MetroManager* manager = MetroManager::Instance();
        // Must come before GetInMetro, which does nothing without a CurrentMetro. It may also show
        // the prompt, which GetInMetro then hides.
        manager->NearStation(this);
        manager->GetInMetro();
    }
}

// Hands the callback to the way-in cutscene, or runs it at once when the station has none, so
// entry goes on either way. The second function given to Init clears InMetro. It holds a link to
// the station rather than a bare pointer, and does nothing if the station has gone.
void Metro::EnterInMetro(CutsceneManager::Callback callback) {
    if (MetroManager::InstanceExists()) MetroManager::Instance()->CurrentMetro = this;
    if (CutsceneManager* cutscene = MainEnterCutsceneManager.get()) {
        cutscene->gameObject()->SetActive(true);
        cutscene->Init(std::move(callback), [life = platform::Ref<Metro>(this)] {
            if (Metro* m = life.get()) m->ExitMetroCallback();
        });
    } else if (callback) {
        callback();
    }
}

// Called on the station where the player comes out: the destination after a ride, or the current
// one through ExitMetro. The player is moved before the cutscene is started, and a station without
// an EnterPoint leaves him where he is.
void Metro::ExitFromMetro() {
    if (!MetroManager::InstanceExists()) return;
    MetroManager* manager = MetroManager::Instance();
    manager->CurrentMetro = this;
    // Clears the choice, so the next ride needs a new one and the panel has no mark to pulse.
    manager->TerminusMetro = nullptr;
    if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance())
        if (platform::Transform* point = EnterPoint.get()) pim->TeleportPlayerToPosition(point);
    // InMetro is cleared through this function, handed to the cutscene or called directly below.
    // Unless one of these paths clears it, GetInMetro refuses every later entry.
    auto done = [life = platform::Ref<MetroManager>(manager)] {
        if (MetroManager* m = life.get()) m->InMetro = false;
    };
    if (CutsceneManager* cutscene = MainExitCutsceneManager.get()) {
        cutscene->gameObject()->SetActive(true);
        cutscene->Init(done, [life = platform::Ref<Metro>(this)] {
            if (Metro* m = life.get()) m->ExitMetroCallback();
        });
    } else {
        done();
    }
}

void Metro::ExitMetroCallback() {
    if (MetroManager::InstanceExists()) MetroManager::Instance()->InMetro = false;
}

// Destroys the vehicles inside DeathBox. Bodies are gathered first and destroyed in a second pass,
// which reads each link again and so skips a body that has gone meanwhile. Other bodies stay in
// the list but are left alone.
void Metro::RemoveObstructive() {
    m_ObstructiveRigids.clear();
    std::unordered_set<const platform::Rigidbody*> seen;
    const Vector3 centre = transform()->TransformPoint(DeathBox.center);
    for (platform::Collider* c : platform::Physics::OverlapBox(centre, DeathBox.extents, transform()->rotation())) {
        platform::Rigidbody* body = c ? c->attachedRigidbody() : nullptr;
        // A body with several colliders can turn up several times in the overlap; the set lets it
        // into the list once. Colliders without a body are passed over.
        if (!body || !seen.insert(body).second) continue;
        m_ObstructiveRigids.emplace_back(body);
    }
    for (auto& link : m_ObstructiveRigids)
        if (platform::Rigidbody* body = link.get())
            if (auto* vehicle = body->GetComponent<Game::Vehicle::DrivableVehicle>()) vehicle->DestroyVehicle();
}

// ---- The manager ----

platform::Ref<MetroManager> MetroManager::instance;

MetroManager* MetroManager::Instance() {
    if (!instance) platform::Debug::LogError("Metro Manager not find");
    return instance.get();
}

bool MetroManager::InstanceExists() { return static_cast<bool>(instance); }

// The latest manager to wake takes over the registration.
void MetroManager::Awake() { instance = this; }

void MetroManager::OnDestroy() {
    // A manager that was already replaced must not wipe out its successor's registration.
    if (instance.get() == this) instance = nullptr;
}

// The button and the player may not be available yet; NearStation and CheckDistance look for them
// again. The timer's function captures a bare this, which holds because the manager owns the
// timer.
void MetroManager::Start() {
    if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) getInButton = pim->GetInMetroButton;
    if (::Player* p = PlayerInteractionsManager::Player()) player = p->transform();
    slowUpdate = std::make_unique<SlowUpdateProc>([this] { CheckDistance(); }, SlowUpdateProcTime);
}

void MetroManager::FixedUpdate() {
    if (slowUpdate) slowUpdate->ProceedOnFixedUpdate();
}

// Hides the prompt once the player is more than DistanceToDisableButton from the current station:
// at 7.5 it goes, at exactly 7 it stays. It never shows the prompt; that is left to NearStation.
void MetroManager::CheckDistance() {
    if (!player)
        if (::Player* p = PlayerInteractionsManager::Player()) player = p->transform();
    platform::GameObject* button = getInButton.get();
    Metro* current = CurrentMetro.get();
    if (!button || !current || !player) return;
    if (Vector3::Distance(player->position(), current->transform()->position()) > DistanceToDisableButton) button->SetActive(false);
}

void MetroManager::NearStation(Metro* metro) {
    CurrentMetro = metro;
    if (!getInButton)
        if (PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance()) getInButton = pim->GetInMetroButton;
    // OnTriggerStay calls this repeatedly, so the button is switched on only when it is off.
    if (platform::GameObject* button = getInButton.get(); button && !button->activeSelf()) button->SetActive(true);
}

// A station already in the list is not added again, so the panel handles each one once.
void MetroManager::RegisterMetro(Metro* m) {
    if (!m) return;
    for (const auto& link : Metros)
        if (link.get() == m) return;
    Metros.emplace_back(m);
}

// Does nothing while a ride is under way or when no station is current. At a station without a
// way-in cutscene, OnEntered has already run by the time InMetro is set.
void MetroManager::GetInMetro() {
    Metro* current = CurrentMetro.get();
    if (InMetro || !current) return;
    if (platform::GameObject* button = getInButton.get()) button->SetActive(false);
    current->EnterInMetro([life = platform::Ref<MetroManager>(this)] {
        if (MetroManager* m = life.get()) m->OnEntered();
    });
    InMetro = true;
}

void MetroManager::OnEntered() {
    ChangePoliceRelationOnEnter();
    // The panel's OnDisable sets the map back to its normal size.
    if (MiniMap* map = MiniMap::Instance()) map->ChangeMapSize(true);
    // The panel assigned to the manager is preferred; the lookup through Instance is the fallback.
    if (Game::GlobalComponent::MetroPanel* panel = MetroPanel.get() ? MetroPanel.get() : MetroPanel::Instance()) panel->Open();
}

void MetroManager::ChangePoliceRelationOnEnter() {
    auto* factions = Game::Factions::FactionsManager::Instance();
    if (!factions) return;
    const float r = factions->GetPlayerRelationsValue(Faction::Police);
    // Half the size of the relation, cut to a whole number: -5 gives 2 and passes, -6 gives 3 and
    // is too much, -1.5 gives 0 and needs nothing. Sizes from 2 up to but not including 6
    // therefore get the two changes of +2.
    const int stars = static_cast<int>(std::fabs(r) * 0.5f);
    if (stars >= 1 && stars <= MaxCopStarsToLostAttention) {
        factions->ChangePlayerRelations(Faction::Police, 2.0f);
        factions->ChangePlayerRelations(Faction::Police, 2.0f);
    }
}

// Without a current station or a chosen destination nothing happens and the game stays as it is.
// The game, paused by the panel, is resumed before the way-out cutscene is started.
void MetroManager::TakeTheSubway() {
    Metro* current = CurrentMetro.get();
    Metro* terminus = TerminusMetro.get();
    if (!current || !terminus) return;
    if (auto* ui = Game::UI::UIGame::Instance()) ui->Resume();
    terminus->ExitFromMetro();
}

void MetroManager::ExitMetro() {
    if (Metro* current = CurrentMetro.get()) current->ExitFromMetro();
}

// ---- The station map panel ----

platform::Ref<MetroPanel> MetroPanel::instance;

// If no Awake has registered a panel yet, the scene is searched and the result kept for later
// calls.
MetroPanel* MetroPanel::Instance() {
    if (!instance) instance = platform::FindObjectOfType<MetroPanel>(true);
    return instance.get();
}

void MetroPanel::Awake() { instance = this; }

void MetroPanel::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void MetroPanel::Open() {
    ::Player* p = PlayerInteractionsManager::Player();
    // A dead player gets no map; a missing player does not stop it from opening.
    if (p && p->IsDead()) return;
    if (MenuManager && MetroPaneleAnimator) MenuManager->OpenPanel(MetroPaneleAnimator.get());
}

void MetroPanel::OnEnable() {
    if (auto* ui = Game::UI::UIGame::Instance()) ui->Pause();
    if (!manager && MetroManager::InstanceExists()) manager = MetroManager::Instance();
    if (MetroManager* m = manager.get())
        for (auto& link : m->Metros)
            if (Metro* metro = link.get())
                if (MetroMarkForMiniMap* mark = metro->MetroMark.get()) mark->SetMetroSprite(MetroMapSprite);
    // Comes after the sprites are swapped, so the current and chosen stations are marked on the
    // metro look.
    CheckSelected();
}

void MetroPanel::OnDisable() {
    MetroManager* m = manager.get();
    if (!m) return;
    if (auto* ui = Game::UI::UIGame::Instance()) ui->Resume();
    for (auto& link : m->Metros)
        if (Metro* metro = link.get())
            if (MetroMarkForMiniMap* mark = metro->MetroMark.get()) mark->SetNormalSprite(MenuMapSprite);
    if (MiniMap* map = MiniMap::Instance()) map->ChangeMapSize(false);
    animatedMetro = nullptr;
}

// Brings the marks in line with the manager's two stations. SetTerminus does not call this, so
// code that changes the destination while the panel is open has to. A station that is both current
// and chosen shows as current, because that test comes first.
void MetroPanel::CheckSelected() {
    if (!gameObject()->activeInHierarchy()) return;
    if (!manager && MetroManager::InstanceExists()) manager = MetroManager::Instance();
    MetroManager* m = manager.get();
    if (!m) return;
    for (auto& link : m->Metros) {
        Metro* metro = link.get();
        MetroMarkForMiniMap* mark = metro ? metro->MetroMark.get() : nullptr;
        if (!mark) continue;
        if (metro == m->CurrentMetro.get()) mark->SetCurrent();
        else if (metro == m->TerminusMetro.get()) mark->Select();
        else mark->DisableSelected();
    }
}

void MetroPanel::Update() {
    MetroManager* m = manager.get();
    if (!m) return;
    Metro* terminus = m->TerminusMetro.get();
    // The choice has changed or been cleared: the old mark returns to normal size, and the new one
    // starts pulsing on the next update. The timer is not reset, so the new mark joins the cycle
    // where it stands.
    if (animatedMetro && animatedMetro.get() != terminus) {
        if (Metro* old = animatedMetro.get())
            if (MetroMarkForMiniMap* mark = old->MetroMark.get()) mark->pulse = 1.0f;
        animatedMetro = terminus;
        return;
    }
    animatedMetro = terminus;
    MetroMarkForMiniMap* mark = terminus ? terminus->MetroMark.get() : nullptr;
    if (!mark) return;
    // The game is paused: the pulse runs on the physics step length, not on game time.
    const float step = platform::Time::fixedDeltaTime();
    timer += step;
    // Shares of the remaining distance covered per update. A step of 0.02 gives 0.16 for colour
    // and 0.04 for size; the clamp keeps a long step from overshooting the goal.
    const float g = std::clamp(8.0f * step, 0.0f, 1.0f);
    const float k = std::clamp(2.0f * step, 0.0f, 1.0f);
    // With timePerFrame at 2, the mark heads for StartColor and Scale while the timer is below 1,
    // then for EndColor and size 1 until the timer passes 2 and restarts.
    const bool rising = timer < 0.5f * AnimationSettings.timePerFrame;
    const platform::Color goal = rising ? AnimationSettings.StartColor : AnimationSettings.EndColor;
    mark->SetIconColorDirect(platform::Color::Lerp(mark->IconColor(), goal, g));
    const float goalPulse = rising ? AnimationSettings.Scale : 1.0f;
    // From size 1 towards 2 with a share of 0.04, the pulse goes to 1.04, then 1.0784, slowing as
    // it nears the goal.
    mark->pulse += (goalPulse - mark->pulse) * k;
    if (timer > AnimationSettings.timePerFrame) timer = 0.0f;
}

}  // namespace Game::GlobalComponent
