#pragma once
// Scene components that start interstitials and switch the gameplay banner as screens open and close.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

// Shows an interstitial each time its object is enabled, then switches the object off again.
class Adscaller_Kelvora : public platform::GameBehaviour {
public:
    bool IsReward = false;
    void OnEnable() override;
};

// Hides the gameplay banner while enabled; a button can show it again.
class BannerAds_Caller : public platform::GameBehaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    void BannerCalleGPr();
};

// The holder of the ad objects: the first one stays across scene changes; one arriving with a
// later scene takes itself away, with everything on it, before any of it starts.
class AdsPrefabController : public platform::GameBehaviour {
public:
    // The holder kept (a link, so a holder gone with an engine reset counts as none).
    static bool created() { return static_cast<bool>(first); }
    void Awake() override;

private:
    static inline platform::Ref<AdsPrefabController> first;
};
