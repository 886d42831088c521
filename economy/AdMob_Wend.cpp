#include "economy/AdMob_Wend.h"

#include "economy/AdsManager.h"
#include "foundation/GameManager.h"
#include "platform/core/Log.h"

namespace {
bool bannerView = false, adaptiveView = false, interstitialObject = false;
}  // namespace

void AdMob_Wend::RequestBanner() { bannerView = true; }

void AdMob_Wend::ShowBanner() {
    IsShownBanner = true;
    if (bannerView) bannerVisible = true;
}

void AdMob_Wend::HideBanner() {
    if (bannerView) bannerVisible = false;
}

void AdMob_Wend::ShowAdaptiveBanner() {
    IsShownAdaptive = true;
    if (adaptiveView) adaptiveBannerVisible = true;
}

void AdMob_Wend::HideAdaptiveBanner() {
    if (adaptiveView) adaptiveBannerVisible = false;
}

void AdMob_Wend::RequestInterstitial() {
    if (Game::Managers::GameManager::ShowDebugs) platform::Debug::Log("Rquest Interstiail");
    interstitialObject = true;
}

bool AdMob_Wend::IsInterstitialReady(RequestFloorType type) {
    if (type != RequestFloorType::AllPrice) return false;
    // A loaded interstitial needs a network to load from.
    RequestInterstitial();
    return false;
}

void AdMob_Wend::ShowInterstitial(bool isRewarded) {
    IsRewardedInterstitial = isRewarded;
    AdsManager::isInterstialAdPresent = true;
    IsInterstitialReady(RequestFloorType::AllPrice);
}

void AdMob_Wend::CreateAndLoadRewardedAd() {}

void AdMob_Wend::ShowRewardedAdmob() {
    if (RewardedLoaded()) {
        AdsManager::isInterstialAdPresent = true;
        return;
    }
    CreateAndLoadRewardedAd();
}
