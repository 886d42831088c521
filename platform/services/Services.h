#pragma once
// The phone services the game reaches, one narrow interface each: two ad networks (the mediation
// network, first choice, and the direct network, its fallback and the menu banner's), analytics,
// remote configuration and the host. Each starts on its desktop backend, which behaves as the real
// service does on a desktop with no ad network or analytics account (see the Desktop* headers); a
// real backend is plugged in here, in one place, with the Install operations.
//
// Game code reaches them only through these accessors, first from the main thread (that first use
// joins the services to the engine's frame); callbacks and notices always arrive on the main
// thread, at the start of a frame.
#include <functional>
#include <memory>

#include "platform/services/AdService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/HostService.h"
#include "platform/services/RemoteConfigService.h"

namespace platform {

class Services {
public:
    static AdService& MediationAds();
    static AdService& DirectAds();
    static AnalyticsService& Analytics();
    static RemoteConfigService& RemoteConfig();
    static HostService& Host();

    static void InstallMediationAds(std::unique_ptr<AdService> service);
    static void InstallDirectAds(std::unique_ptr<AdService> service);
    static void InstallAnalytics(std::unique_ptr<AnalyticsService> service);
    static void InstallRemoteConfig(std::unique_ptr<RemoteConfigService> service);
    static void InstallHost(std::unique_ptr<HostService> service);
    // Back to the desktop backends, with nothing queued (tests).
    static void UseDesktopBackends();

    // Any thread: runs `work` on the main thread at the start of the next frame. Backends deliver
    // their completions through it.
    static void Post(std::function<void()> work);
};

}  // namespace platform
