#pragma once
// The direct ad network's controller: fallback for interstitials and rewarded videos, owner of the
// menu banner, with an app-open ad of its own. Its ad state is shared by every copy. It drives the
// direct network of platform/services; on a desktop that network has nothing to load, so requests
// are made, nothing is ever loaded and nothing is shown. It never retries a failed load by itself:
// the next readiness check or request loads again.
#include <string>

#include "platform/core/DateTime.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/services/AdService.h"

class AdMob_Wend : public platform::GameBehaviour {
public:
    enum class RequestFloorType { Mediation = 0, High = 1, Meduim = 2, AllPrice = 3 };
    // The banner positions the designer picks: the network's positions of the same names.
    using BannerPosition = platform::AdPosition;

    // Unit identifiers and the application id: settings, none built in.
    static inline std::string bannerID, Adaptive_bannerID, interstitialID, rewardedAdID, AppOpen_ID, appId;
    static inline BannerPosition bannerPosition = BannerPosition::Bottom;
    static inline BannerPosition bannerPositionAdaptive = BannerPosition::Bottom;
    // Position of the last banner request.
    static inline platform::AdPosition tempAdPosition = platform::AdPosition::BottomRight;

    // Play time (s) since the free-gold offer was last answered; the in-game screen advances it.
    static inline float OneMinuteTime = 0.0f;
    static inline bool IsShownBanner = false;
    static inline bool IsShownAdaptive = false;
    // The interstitial being shown pays a reward when it is closed.
    static inline bool IsRewardedInterstitial = false;

    // The app-open ad of this copy: whether one is held and when it finished loading (UTC).
    bool appOpenHeld = false;
    platform::DateTime loadTime;

    void Start() override;
    void OnDestroy() override;

    static void RequestBanner(platform::AdPosition position = platform::AdPosition::BottomRight);
    static void ShowBanner();
    static void HideBanner();
    static void ShowAdaptiveBanner();
    static void HideAdaptiveBanner();
    static void Dummy_HideBanner() { HideBanner(); }
    static void Dummy_HideAdaptiveBanner() { HideAdaptiveBanner(); }
    static void DestroyBanner();

    static void RequestInterstitial();
    // Only AllPrice is served; a missing interstitial is requested and the answer is false.
    static bool IsInterstitialReady(RequestFloorType type);
    static void ShowInterstitial(bool isRewarded);

    static void CreateAndLoadRewardedAd();
    // Shows the rewarded video when one is loaded; otherwise starts loading one.
    static void ShowRewardedAdmob();
    static bool RewardedLoaded();

    void LoadAdAppOpen();

    // What the network tells the controllers (the listener of the direct network).
    static void OnAdNotice(const platform::AdNotice& notice);
};
