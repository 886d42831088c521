#include "economy/AdsManager.h"

#include "economy/AdMob_Wend.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"

void AdsManager::Awake() {
    if (!instance) {
        instance = this;
        platform::Object::KeepAcrossLoads(gameObject());
    }
}

void AdsManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void AdsManager::ShowInterstitial(bool isRewarded) {
    isRewardedIntestitial = isRewarded;
    if (InterstitialReady()) {
        isInterstialAdPresent = true;
        return;
    }
    if (AdMob_Wend::IsInterstitialReady(AdMob_Wend::RequestFloorType::AllPrice)) {
        AdMob_Wend::ShowInterstitial(isRewarded);
        isInterstialAdPresent = true;
    }
    LoadInterstitial();
}

void AdsManager::ShowRewardedAd() {
    if (RewardedReady()) {
        isInterstialAdPresent = true;
        return;
    }
    LoadRewardedAd();
    AdMob_Wend::ShowRewardedAdmob();
}

// Without a network a load never completes; the request is all there is to do.
void AdsManager::LoadInterstitial() {}
void AdsManager::LoadRewardedAd() {}

void AdsManager::ShowBanner() { isBannerShowing = true; }
void AdsManager::HideBanner() { isBannerShowing = false; }
void AdsManager::ToggleBannerVisibility() {
    if (isBannerShowing) HideBanner();
    else ShowBanner();
}
