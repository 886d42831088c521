#pragma once
// The ad banners' state; the ad network itself comes with monetisation.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class AdsManager : public platform::GameBehaviour {
public:
    static AdsManager* Instance() { return instance.get(); }
    void Awake() override {
        if (!instance) instance = this;
    }
    void HideBanner() { bannerShown = false; }
    bool BannerShown() const { return bannerShown; }

private:
    static inline platform::Ref<AdsManager> instance;
    bool bannerShown = true;
};
