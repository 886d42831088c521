#pragma once
// An ad network on a desktop: there is none to load from. The network comes up, every load fails
// with kNoNetwork through the listener (so the game's retries run as they would while a phone is
// offline), nothing is ever ready, shown or paid. Banners are kept as created and switched, though
// nothing is drawn.
#include <string>
#include <vector>

#include "platform/services/AdService.h"

namespace platform {

class DesktopAds final : public AdService {
public:
    explicit DesktopAds(std::string name) : name_(std::move(name)) {}

    void Initialize(const std::string& key) override;
    void Load(AdFormat format, const std::string& unitId) override;
    bool IsReady(AdFormat, const std::string&) const override { return false; }
    void Show(AdFormat format, const std::string& unitId, const std::string& placement) override;
    void CreateBanner(AdFormat format, const std::string& unitId, AdPosition position) override;
    void SetBannerVisible(AdFormat format, const std::string& unitId, bool visible) override;
    void DestroyBanner(AdFormat format, const std::string& unitId) override;
    std::string NetworkName() const override { return name_; }

    // What a view would display (tests).
    bool BannerExists(AdFormat format, const std::string& unitId) const;
    bool BannerVisible(AdFormat format, const std::string& unitId) const;

private:
    struct Banner {
        AdFormat format;
        std::string unitId;
        AdPosition position;
        bool visible;
    };
    Banner* Find(AdFormat format, const std::string& unitId);
    const Banner* Find(AdFormat format, const std::string& unitId) const;

    std::string name_;
    std::vector<Banner> banners_;
};

}  // namespace platform
