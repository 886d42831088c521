#pragma once
// The mediation ad controller: first choice for interstitials and rewarded videos, owner of the
// gameplay banner. The ad network itself is a service of the host; a desktop has none, so no ad
// ever finishes loading: nothing is shown and no reward is ever paid (the loads keep being asked
// for, as they would be while a network is unreachable).
#include <string>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class AdsManager : public platform::GameBehaviour {
public:
    // The first instance created; it stays across scene changes.
    static AdsManager* Instance() { return instance.get(); }

    // Settings of the ad network (no built-in values for the key and the two units).
    std::string MaxSdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId = "ENTER_BANNER_AD_UNIT_ID_HERE";

    bool isBannerShowing = false;
    bool isRewardedIntestitial = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    // A full-screen ad has just been shown; consumed by the next return to the foreground.
    static inline bool isInterstialAdPresent = false;

    void Awake() override;
    void OnDestroy() override;

    // Mediation first, else the second ad SDK's; then a new load.
    void ShowInterstitial(bool isRewarded);
    // Mediation first, else the second ad SDK's; nothing is shown when neither has one ready.
    void ShowRewardedAd();
    // Loads unless one of that kind is ready.
    void LoadInterstitial();
    void LoadRewardedAd();
    bool InterstitialReady() const { return false; }
    bool RewardedReady() const { return false; }

    void ShowBanner();
    void HideBanner();
    void ToggleBannerVisibility();
    bool BannerShown() const { return isBannerShowing; }

private:
    static inline platform::Ref<AdsManager> instance;
};
