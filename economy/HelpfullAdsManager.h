#pragma once
// Offers help (health, stamina, ammunition...) for a rewarded video, at most once per interval.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::GlobalComponent::HelpfulAds {

enum class HelpfullAdsType { None = 0, Heal = 1, Time = 2, Stamina = 3, VehicleRepair = 4, Money = 5, Ammo = 6, FreeMoney = 7, FreeGems = 8 };
const char* HelpfullAdsTypeName(HelpfullAdsType type);
platform::TypeInfo& DescribeType(platform::TypeTag<HelpfullAdsType>);

// One kind of help, on a child of the manager.
class HelpfulAds : public platform::GameBehaviour {
public:
    std::string Message;
    virtual HelpfullAdsType HelpType() const { return HelpfullAdsType::None; }
    virtual void HelpAccepted() {}
};

// Heals a share of the player's maximum health (a dead-low player is lifted to 1 first).
class HealingAds : public HelpfulAds {
public:
    float HealProcent = 0.25f;
    HelpfullAdsType HelpType() const override { return HelpfullAdsType::Heal; }
    void HelpAccepted() override;
};

// Gives the running mission timer a share of its full time.
class TimeAds : public HelpfulAds {
public:
    float ProcentTime = 0.25f;
    HelpfullAdsType HelpType() const override { return HelpfullAdsType::Time; }
    void HelpAccepted() override;
};

// Gives back a share of the player's maximum stamina.
class SecondBreathAds : public HelpfulAds {
public:
    float RecoveryProcent = 0.5f;
    HelpfullAdsType HelpType() const override { return HelpfullAdsType::Stamina; }
    void HelpAccepted() override;
};

// Repairs a share of the player's last vehicle's health.
class RepairAds : public HelpfulAds {
public:
    float RepairProcent = 0.5f;
    HelpfullAdsType HelpType() const override { return HelpfullAdsType::VehicleRepair; }
    void HelpAccepted() override;
};

// Money or gems; the same class serves the money, free-money and free-gems offers.
class MoneyAds : public HelpfulAds {
public:
    int AddedMoney = 300;
    HelpfullAdsType AdsType = HelpfullAdsType::Money;
    bool ByGems = false;
    HelpfullAdsType HelpType() const override { return AdsType; }
    void HelpAccepted() override;
};

// One refill for the current weapon's ammunition.
class AmmoAds : public HelpfulAds {
public:
    HelpfullAdsType HelpType() const override { return HelpfullAdsType::Ammo; }
    void HelpAccepted() override;
};

class HelpfullAdsManager : public platform::GameBehaviour {
public:
    using HelpCallback = std::function<void(bool)>;

    // The scene's manager, or none (no lookup).
    static HelpfullAdsManager* Instance() { return instance.get(); }

    float HelpTimerLength = 0.0f;
    bool IsReady = false;

    void Awake() override;
    void OnDestroy() override;
    void OfferAssistance(HelpfullAdsType helpType, HelpCallback helpCallback);
    // The player's answer to the offer (the panel's yes and no buttons).
    void SelectionChoosed(bool accepted);
    HelpfulAds* GetAdsByType(HelpfullAdsType type) const;
    // The offer now waiting for the player's answer, if any.
    HelpfulAds* PendingOffer() const { return lastHelpfulAds.get(); }

private:
    static platform::Ref<HelpfullAdsManager> instance;
    std::vector<platform::Ref<HelpfulAds>> helps;
    float lastHelpTime = 0.0f;
    HelpCallback lastCallback;
    platform::Ref<HelpfulAds> lastHelpfulAds;
};

}  // namespace Game::GlobalComponent::HelpfulAds
