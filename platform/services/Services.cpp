/*
 * Owns one set of service backends and brings their reports to the game at frame start. The
 * accessors and Install calls all go through System(), which builds the set on first use and adds
 * it to the engine's systems. Post queues work under a lock; each frame start runs that queue,
 * then delivers the two ad services' notices, then ticks the desktop host.
 */
#include "platform/services/Services.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/services/DesktopAds.h"
#include "platform/services/DesktopAnalytics.h"
#include "platform/services/DesktopHost.h"
#include "platform/services/DesktopRemoteConfig.h"

namespace platform {

namespace {

// The backends in use and the frame-start delivery of everything they report.
class ServiceSystem final : public EngineSystem {
public:
    ServiceSystem() { UseDesktop(); }

    void UseDesktop() {
        mediation = std::make_unique<DesktopAds>("desktop mediation");
        direct = std::make_unique<DesktopAds>("desktop direct");
        analytics = std::make_unique<DesktopAnalytics>();
        remote = std::make_unique<DesktopRemoteConfig>();
        host = std::make_unique<DesktopHost>();
        // Last, so work the old backends queued, even while being destroyed, is dropped with them.
        DropPosted();
    }

    void Post(std::function<void()> work) {
        std::lock_guard<std::mutex> hold(lock);
        posted.push_back(std::move(work));
    }

    void OnFrameStart() override {
        {
            std::lock_guard<std::mutex> hold(lock);
            // Running outside the lock lets work call Post without waiting on a mutex its own
            // thread holds.
            running.swap(posted);
        }
        // Work posted while these run waits for the next frame.
        for (auto& work : running) Engine::Guard("a service completion", work);
        // Must be empty before the next swap, or finished work would return to `posted` and run
        // again.
        running.clear();
        mediation->DeliverNotices();
        direct->DeliverNotices();
        // An installed host of another type gives null here and gets no tick.
        if (auto* desktop = dynamic_cast<DesktopHost*>(host.get())) desktop->Tick();
    }

    // Nothing reported before a reset reaches what comes after it.
    void OnReset() override {
        DropPosted();
        mediation->DropNotices();
        direct->DropNotices();
    }

    void DropPosted() {
        std::lock_guard<std::mutex> hold(lock);
        posted.clear();
    }

    std::unique_ptr<AdService> mediation, direct;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<RemoteConfigService> remote;
    std::unique_ptr<HostService> host;

private:
    std::mutex lock;
    std::vector<std::function<void()>> posted, running;
};

ServiceSystem& System() {
    static ServiceSystem* system = [] {
        auto* s = new ServiceSystem();
        Engine::Instance().AddSystem(s);
        return s;
    }();
    return *system;
}

}  // namespace

AdService& Services::MediationAds() { return *System().mediation; }
AdService& Services::DirectAds() { return *System().direct; }
AnalyticsService& Services::Analytics() { return *System().analytics; }
RemoteConfigService& Services::RemoteConfig() { return *System().remote; }
HostService& Services::Host() { return *System().host; }

// Null is ignored, so the accessors always have an object to dereference. Replacing destroys the
// old backend: references taken from an accessor before must not be used after.
void Services::InstallMediationAds(std::unique_ptr<AdService> service) {
    if (service) System().mediation = std::move(service);
}
void Services::InstallDirectAds(std::unique_ptr<AdService> service) {
    if (service) System().direct = std::move(service);
}
void Services::InstallAnalytics(std::unique_ptr<AnalyticsService> service) {
    if (service) System().analytics = std::move(service);
}
void Services::InstallRemoteConfig(std::unique_ptr<RemoteConfigService> service) {
    if (service) System().remote = std::move(service);
}
void Services::InstallHost(std::unique_ptr<HostService> service) {
    if (service) System().host = std::move(service);
}
void Services::UseDesktopBackends() { System().UseDesktop(); }
void Services::Post(std::function<void()> work) {
    // Calling an empty function would throw, so none is queued.
    if (work) System().Post(std::move(work));
}

}  // namespace platform
