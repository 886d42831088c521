/*
 * Trades help for a rewarded video. OfferAssistance picks the matching help object and shows a
 * yes/no panel, SelectionChoosed takes the answer and asks for the video, and the video's result
 * applies the help and informs the caller. These steps run at different times, so the chosen help
 * and the caller's callback are carried between them in lastHelpfulAds and lastCallback. The
 * waiting interval is measured from the player's last answer, not from the moment the offer
 * appeared.
 */
#include "economy/HelpfullAdsManager.h"

#include <cmath>

#include "economy/BraneController.h"
#include "frontend/InGameLogManager.h"
#include "frontend/UniversalYesNoPanel.h"
#include "missions/QwestTimerManager.h"
#include "platform/core/Exception.h"
#include "platform/store/SettingsStore.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"

namespace Game::GlobalComponent::HelpfulAds {

platform::Ref<HelpfullAdsManager> HelpfullAdsManager::instance;

const char* HelpfullAdsTypeName(HelpfullAdsType type) {
    switch (type) {
        case HelpfullAdsType::None: return "None";
        case HelpfullAdsType::Heal: return "Heal";
        case HelpfullAdsType::Time: return "Time";
        case HelpfullAdsType::Stamina: return "Stamina";
        case HelpfullAdsType::VehicleRepair: return "VehicleRepair";
        case HelpfullAdsType::Money: return "Money";
        case HelpfullAdsType::Ammo: return "Ammo";
        case HelpfullAdsType::FreeMoney: return "FreeMoney";
        case HelpfullAdsType::FreeGems: return "FreeGems";
    }
    // Reached only by a value outside the enumeration, such as a number cast to it.
    return "None";
}

platform::TypeInfo& DescribeType(platform::TypeTag<HelpfullAdsType>) {
    using T = HelpfullAdsType;
    return platform::TypeBuilder<T>("Game.GlobalComponent.HelpfulAds.HelpfullAdsType")
        .Value("None", T::None)
        .Value("Heal", T::Heal)
        .Value("Time", T::Time)
        .Value("Stamina", T::Stamina)
        .Value("VehicleRepair", T::VehicleRepair)
        .Value("Money", T::Money)
        .Value("Ammo", T::Ammo)
        .Value("FreeMoney", T::FreeMoney)
        .Value("FreeGems", T::FreeGems)
        .Info();
}

void HealingAds::HelpAccepted() {
    ::Player* player = PlayerInteractionsManager::Player();
    if (!player) return;
    auto& health = player->Health;
    // Lifted first so that the heal isn't spent on making up negative health: at -10 of 100 with a
    // share of 0.25, health becomes 1 and AddHealth is then asked for 25. Exactly 0 is not lifted.
    if (health.Current < 0.0f) health.Current = 1.0f;
    player->AddHealth(health.Max * HealProcent);
    if (InGameLogManager* log = InGameLogManager::InstanceOrNull())
        log->RegisterNewMessage(MessageType::HealthPack, std::to_string(static_cast<int>(HealProcent * 100.0f)) + "% ");
}

void TimeAds::HelpAccepted() {
    if (auto* timer = Game::GlobalComponent::Qwest::QwestTimerManager::InstanceOrNull()) timer->AddAdditionalTimeOfProcentMaxTime(ProcentTime);
}

void SecondBreathAds::HelpAccepted() {
    if (::Player* player = PlayerInteractionsManager::Player()) player->stats.stamina.Change(player->stats.stamina.Max * RecoveryProcent);
}

void RepairAds::HelpAccepted() {
    PlayerInteractionsManager* interactions = PlayerInteractionsManager::Instance();
    // Help is dropped silently when there is no vehicle to repair, and likewise below when the
    // vehicle has no status.
    if (!interactions || !interactions->LastDrivableVehicle) return;
    if (Game::Vehicle::VehicleStatus* status = interactions->LastDrivableVehicle->GetVehicleStatus()) status->Repair(status->Health.Max * RepairProcent);
}

void MoneyAds::HelpAccepted() {
    if (ByGems) {
        PlayerInfoManager::set_Gems(PlayerInfoManager::Gems() + AddedMoney);
        // Gems end here: the settings entry and the log message below are for money only.
        return;
    }
    PlayerInfoManager::set_Money(PlayerInfoManager::Money() + AddedMoney);
    // Written from the value read back after the change, so the entry holds the balance
    // PlayerInfoManager reports rather than a separately computed sum.
    platform::SettingsStore::SetInt("Money", PlayerInfoManager::Money());
    if (InGameLogManager* log = InGameLogManager::InstanceOrNull()) log->RegisterNewMessage(MessageType::Money, std::to_string(AddedMoney));
}

void AmmoAds::HelpAccepted() {
    if (::Player* player = PlayerInteractionsManager::Player()) player->AddAmmoForCurrentWeapon();
}

void HelpfullAdsManager::Awake() {
    instance = this;
    helps.clear();
    // Child order matters: GetAdsByType returns the first match, so of two helps of one kind the
    // earlier in this list is used.
    for (platform::Transform* child : transform()->children())
        for (HelpfulAds* h : child->gameObject()->GetComponentsInChildren<HelpfulAds>()) helps.emplace_back(h);
    // Backdated so the first offer needn't wait out the interval: with a length of 60 and a start
    // at 5, this is -55, and at 5.02 the difference is 60.02, just over the limit.
    lastHelpTime = platform::Time::time() - HelpTimerLength;
}

void HelpfullAdsManager::OnDestroy() {
    // Awake lets a newer manager take over the static reference, so an older one destroyed later
    // must not clear it.
    if (instance.get() == this) instance = nullptr;
}

HelpfulAds* HelpfullAdsManager::GetAdsByType(HelpfullAdsType type) const {
    for (auto& h : helps)
        if (h && h->HelpType() == type) return h.get();
    return nullptr;
}

void HelpfullAdsManager::OfferAssistance(HelpfullAdsType helpType, HelpCallback helpCallback) {
    if (platform::Time::time() - lastHelpTime > HelpTimerLength) {
        IsReady = true;
        lastHelpfulAds = GetAdsByType(helpType);
        // A kind with no help object in the scene throws before the panel opens, and the caller's
        // callback is not run.
        if (!lastHelpfulAds)
            throw platform::Exception(std::string("HelpfullAds for ") + HelpfullAdsTypeName(helpType) + " type not found!");
        lastCallback = std::move(helpCallback);
        if (UniversalYesNoPanel* panel = UniversalYesNoPanel::Instance())
            panel->DisplayOffer("NEED HELP? WATCH AD", lastHelpfulAds->Message, [this] { SelectionChoosed(true); },
                                [this] { SelectionChoosed(false); }, false, false);
    } else {
        IsReady = false;
        // Too early: the caller hears false at once, within this call, and an offer already
        // waiting keeps its help and callback.
        if (helpCallback) helpCallback(false);
    }
}

void HelpfullAdsManager::SelectionChoosed(bool accepted) {
    // A refusal restarts the interval just as an acceptance does.
    lastHelpTime = platform::Time::time();
    if (!accepted) {
        if (lastCallback) lastCallback(false);
        return;
    }
    Brane::Controller* brane = Brane::Controller::Instance();
    if (!brane) return;
    // The video's result may come long after: hold the manager weakly, and the kind and callback as
    // they were at this answer.
    platform::Ref<HelpfullAdsManager> self(this);
    brane->RewardedVideo([self](bool rewarded) {
        HelpfullAdsManager* manager = self.get();
        if (!manager) return;
        // Help is applied before the callback runs, so the caller already finds its effect. An
        // unrewarded video gives no help but still reports false.
        if (rewarded && manager->lastHelpfulAds) manager->lastHelpfulAds->HelpAccepted();
        if (manager->lastCallback) manager->lastCallback(rewarded);
    });
}

}  // namespace Game::GlobalComponent::HelpfulAds
