#pragma once
// The second ad SDK's controller: fallback for interstitials and rewarded videos, owner of the
// menu banner. Its ad state is shared by every copy. As with the mediation controller, a desktop
// has no ad network: requests are made, nothing is ever loaded, so nothing is shown.
#include "platform/scene/GameBehaviour.h"

class AdMob_Wend : public platform::GameBehaviour {
public:
    enum class RequestFloorType { Mediation = 0, High = 1, Meduim = 2, AllPrice = 3 };

    // Play time (s) since the free-gold offer was last answered; the in-game screen advances it.
    static inline float OneMinuteTime = 0.0f;
    static inline bool IsShownBanner = false;
    static inline bool IsShownAdaptive = false;
    // The interstitial being shown pays a reward when it is closed.
    static inline bool IsRewardedInterstitial = false;
    // Whether the banner views are shown now (what the SDK's views would display).
    static inline bool bannerVisible = false;
    static inline bool adaptiveBannerVisible = false;

    static void RequestBanner();
    static void ShowBanner();
    static void HideBanner();
    static void ShowAdaptiveBanner();
    static void HideAdaptiveBanner();
    static void Dummy_HideBanner() { HideBanner(); }
    static void Dummy_HideAdaptiveBanner() { HideAdaptiveBanner(); }

    static void RequestInterstitial();
    // Only AllPrice is served; a missing interstitial is requested and the answer is false.
    static bool IsInterstitialReady(RequestFloorType type);
    static void ShowInterstitial(bool isRewarded);

    static void CreateAndLoadRewardedAd();
    // Shows the rewarded video when one is loaded; otherwise starts loading one.
    static void ShowRewardedAdmob();
    static bool RewardedLoaded() { return false; }
};
