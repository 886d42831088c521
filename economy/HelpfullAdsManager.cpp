#include "economy/HelpfullAdsManager.h"

#include "platform/core/Exception.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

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
    return "None";
}

void HelpfullAdsManager::Awake() {
    instance = this;
    helps.clear();
    for (platform::Transform* child : transform()->children())
        for (HelpfulAds* h : child->gameObject()->GetComponentsInChildren<HelpfulAds>()) helps.emplace_back(h);
    lastHelpTime = platform::Time::time() - HelpTimerLength;
}

void HelpfullAdsManager::OnDestroy() {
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
        if (!lastHelpfulAds)
            throw platform::Exception(std::string("HelpfullAds for ") + HelpfullAdsTypeName(helpType) + " type not found!");
        lastCallback = std::move(helpCallback);
    } else {
        IsReady = false;
        if (helpCallback) helpCallback(false);
    }
}

}  // namespace Game::GlobalComponent::HelpfulAds
