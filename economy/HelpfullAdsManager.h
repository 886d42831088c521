#pragma once
// Offers help (health, stamina, ammunition...) for a rewarded video, at most once per interval.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::GlobalComponent::HelpfulAds {

enum class HelpfullAdsType { None = 0, Heal = 1, Time = 2, Stamina = 3, VehicleRepair = 4, Money = 5, Ammo = 6, FreeMoney = 7, FreeGems = 8 };
const char* HelpfullAdsTypeName(HelpfullAdsType type);

// One kind of help, on a child of the manager.
class HelpfulAds : public platform::GameBehaviour {
public:
    std::string Message;
    virtual HelpfullAdsType HelpType() const { return HelpfullAdsType::None; }
    virtual void HelpAccepted() {}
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
