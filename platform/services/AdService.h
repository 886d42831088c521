#pragma once
// An ad network: it loads ads of a format for a unit, shows a loaded one and tells its listener
// what happened. The listener always hears on the main thread, at the start of the next frame: a
// real network calls back on threads of its own, and `Notify` (callable from any thread) queues the
// notice until then.
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class AdFormat { Interstitial = 0, Rewarded = 1, Banner = 2, AdaptiveBanner = 3, MediumRectangle = 4, AppOpen = 5 };
const char* AdFormatName(AdFormat format);

// Where a banner sits on the screen.
enum class AdPosition { Bottom = 0, Top = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

enum class AdNoticeKind {
    Initialized = 0,   // the network is up; loads may start
    Loaded = 1,
    LoadFailed = 2,    // errorCode and message say why
    DisplayFailed = 3,
    Displayed = 4,
    Clicked = 5,
    Hidden = 6,        // dismissed or closed by the player
    RewardEarned = 7,
    Paid = 8,          // a paid impression: revenue holds the report
};

struct AdRevenue {
    std::string network;  // the network that served the ad
    std::string unitId;
    std::string format;   // as the network names it
    double value = 0.0;   // in US dollars
};

struct AdNotice {
    AdNoticeKind kind = AdNoticeKind::Initialized;
    AdFormat format = AdFormat::Interstitial;
    int errorCode = 0;
    std::string message;
    AdRevenue revenue;
};

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnAdNotice(const AdNotice& notice) = 0;
};

class AdService {
public:
    // A load that cannot start because there is no network to load from.
    static constexpr int kNoNetwork = -1;

    AdService();
    virtual ~AdService() = default;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // Starts the network with its key or application id (a setting; never built in). An Initialized
    // notice follows once it is up.
    virtual void Initialize(const std::string& key) = 0;
    // Starts loading an ad of `format` for `unitId`; a Loaded or LoadFailed notice follows.
    virtual void Load(AdFormat format, const std::string& unitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& unitId) const = 0;
    // Shows a loaded ad; `placement` names where in the game it is shown (may be empty).
    virtual void Show(AdFormat format, const std::string& unitId, const std::string& placement) = 0;
    // Banners are created once at a position, then loaded, shown and hidden.
    virtual void CreateBanner(AdFormat format, const std::string& unitId, AdPosition position) = 0;
    virtual void SetBannerVisible(AdFormat format, const std::string& unitId, bool visible) = 0;
    virtual void DestroyBanner(AdFormat format, const std::string& unitId) = 0;
    // The network's own name, as revenue reports give it.
    virtual std::string NetworkName() const = 0;

    // One listener; null stops the notices (those queued are dropped when delivered).
    void SetListener(AdListener* listener) { listener_ = listener; }
    AdListener* listener() const { return listener_; }

    // Any thread: queued for the listener.
    void Notify(AdNotice notice);
    // Main thread, at a frame start: hands the queued notices to the listener.
    void DeliverNotices();
    // Forgets queued notices (engine reset).
    void DropNotices();

private:
    AdListener* listener_ = nullptr;
    std::mutex lock_;
    std::vector<AdNotice> pending_, delivering_;
};

}  // namespace platform
