/*
 * Keeps the mission list, the marked mission and the direction arrow in step with the mission hub.
 * The panel refills a fixed set of records from the hub's active missions whenever it is enabled,
 * and lets go of them when disabled. Clicking a record changes the hub's MarkedQwest, the shared
 * state that both the record sprites and the arrow read.
 */
#include "missions/QwestPanel.h"

#include <cmath>

#include "missions/GameEventManager.h"
#include "missions/Qwest.h"
#include "missions/QwestTimerManager.h"
#include "platform/input/Input.h"
#include <algorithm>
#include "platform/scene/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleSpecific.h"

namespace Game::GlobalComponent::Qwest {

namespace {
// Turns the exception for a missing hub into null, so callers can test for it and do nothing.
GameEventManager* Hub() {
    try {
        return GameEventManager::Instance();
    } catch (const std::exception&) {
        return nullptr;
    }
}
}  // namespace

// ---- Records ----

void QwestUIRecord::RecordClick() {
    GameEventManager* hub = Hub();
    if (!Qwest || !hub || !hub->TaskSelectionAvailable()) return;
    hub->MarkedQwest = Qwest;
    hub->RefreshQwestArrow();
}

void QwestUIRecord::CancelQwest() {
    if (!Qwest) return;
    // Keeps its own reference: if failing the mission leads to a reload of the records, this
    // record's Qwest is cleared while the mission is still in use.
    std::shared_ptr<Game::GlobalComponent::Qwest::Qwest> qwest = Qwest;
    // The countdown is stopped only when it belongs to this mission; another mission's timer runs
    // on.
    if (QwestTimerManager* timer = QwestTimerManager::InstanceOrNull(); timer && timer->currentQwest == qwest) timer->EndCountdown();
    if (GameEventManager* hub = Hub()) hub->QwestFailed(qwest);
}

// ---- The panel ----

void QwestPanelManager::OnEnable() { OnPanelOpen(); }

void QwestPanelManager::OnDisable() {
    // A closed panel keeps no mission alive.
    for (const auto& r : Records)
        if (r) r->Qwest = nullptr;
}

void QwestPanelManager::OnPanelOpen() {
    if (Hub()) ReloadRecords();
}

void QwestPanelManager::ReloadRecords() {
    GameEventManager* hub = Hub();
    for (const auto& r : Records) {
        if (!r) continue;
        r->gameObject()->SetActive(false);
        r->Qwest = nullptr;
    }
    // Record 0 is kept for the empty list, so missions start at 1: five records show at most four
    // missions, and further ones are left out.
    size_t next = 1;
    if (hub) {
        for (const auto& qwest : hub->ActiveQwests) {
            if (next >= Records.size()) break;
            QwestUIRecord* record = Records[next++].get();
            if (!record) continue;
            record->gameObject()->SetActive(true);
            record->Qwest = qwest;
            if (platform::Text* text = record->GetComponentInChildren<platform::Text>()) text->set_text(qwest->GetQwestStatus());
        }
    }
    // Shown when there is no hub or no active mission.
    if (!Records.empty() && Records[0]) Records[0]->gameObject()->SetActive(!hub || hub->ActiveQwests.empty());
    ReviewRecords();
}

void QwestPanelManager::ReviewRecords() {
    GameEventManager* hub = Hub();
    for (const auto& r : Records) {
        if (!r || !r->Qwest) continue;
        if (platform::Image* image = r->GetComponent<platform::Image>())
            image->set_sprite(hub && hub->MarkedQwest == r->Qwest ? markSprite : defaultSprite);
    }
}

void QwestPanelKey::Update() {
    if (platform::Input::GetKeyDown(Key)) Toggle();
}

void QwestPanelKey::Toggle() {
    // Switching the panel on also refills it, through the panel's OnEnable.
    if (platform::GameObject* panel = Panel.get()) panel->SetActive(!panel->activeSelf());
}

void QwestArrowToggle::OnEnable() {
    if (Check) Check->gameObject()->SetActive(QwestProfile::QwestArrow());
}

void QwestArrowToggle::Toggle(bool isChecked) {
    // Stored before the hub refreshes the arrow, so that the refresh can already see the new
    // setting.
    QwestProfile::set_QwestArrow(isChecked);
    if (Check) Check->gameObject()->SetActive(isChecked);
    if (GameEventManager* hub = Hub()) hub->RefreshQwestArrow();
}

void QwestArrowToggle::Flip() { Toggle(!QwestProfile::QwestArrow()); }

// ---- The arrow ----

platform::Ref<DirectionArrow> DirectionArrow::instance;

void DirectionArrow::Awake() { instance = this; }

void DirectionArrow::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

namespace {
::Player* ThePlayer() {
    PlayerManager* pm = PlayerManager::Instance();
    return pm ? pm->Player.get() : nullptr;
}
}  // namespace

void DirectionArrow::Start() {
    ::Player* player = ThePlayer();
    // The player's offset is taken once; without a player at this moment, Shift alone is used from
    // then on.
    currShift = Shift + (player ? player->NPCShootVectorOffset() : platform::Vector3::zero());
}

void DirectionArrow::FixedUpdate() {
    GameEventManager* hub = Hub();
    platform::Transform* target = hub && hub->MarkedQwest ? hub->MarkedQwest->GetQwestTarget() : nullptr;
    if (!target) {
        // This method only switches the arrow off; something else has to switch it on again.
        gameObject()->SetActive(false);
        return;
    }
    const platform::Vector3 bob = transform()->forward() * (std::cos(animValue) * AmpValue);
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    ::Player* player = ThePlayer();
    platform::Transform* hips = player && player->CurrentRagdoll() ? player->GetRagdollHips() : nullptr;
    // Driving comes before the ragdoll, and the ragdoll before walking. While driving,
    // LastDrivableVehicle must be set, as it is used without a test.
    if (interactions && interactions->IsDrivingAVehicle()) {
        Game::Vehicle::DrivableVehicle* vehicle = interactions->LastDrivableVehicle.get();
        const platform::Vector3 offset = vehicle->VehicleSpecificPrefab ? vehicle->VehicleSpecificPrefab->ArrowPosOffset : platform::Vector3::zero();
        // The offset is in the vehicle's own space, so it turns with the vehicle.
        transform()->set_position(vehicle->transform()->TransformPoint(offset) + bob);
    } else if (hips) {
        // A knocked-down hero: the arrow follows the lying body, smoothed.
        const platform::Vector3 to = hips->position() + Shift + bob;
        // A step of 0.02 s gives 0.1, a tenth of the remaining way; from 0.2 s on the arrow lands
        // on the body at once.
        const float k = std::clamp(platform::Time::deltaTime() * 5.0f, 0.0f, 1.0f);
        transform()->set_position(platform::Vector3::Lerp(transform()->position(), to, k));
    } else if (interactions) {
        transform()->set_position(interactions->GetPlayerPosition() + currShift + bob);
    }
    // Turned after the move, so it aims from the new place; the next step's bob runs along this
    // direction.
    transform()->LookAt(target);
    animValue += AnimSpeed;
    // The cosine is -1 at both ends of the range, so the bob does not jump when the phase wraps.
    if (animValue > 3.14159265f) animValue = -3.14159265f;
}

}  // namespace Game::GlobalComponent::Qwest
