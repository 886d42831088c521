#pragma once
// Analytics on a desktop: no account to send to. Collection is reported available, and every
// event is written to the debug log only. User properties are logged by name alone, as their
// values may tell who the player is.
#include "platform/services/AnalyticsService.h"

namespace platform {

class DesktopAnalytics final : public AnalyticsService {
public:
    void Start(ReadyCallback ready) override;
    void SetCollectionEnabled(bool on) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override;
    void DesignEvent(const std::string& name) override;
    void ProgressionEvent(int status, const std::string& name) override;
    void AdEvent(int action, int adType, const std::string& network, const std::string& placement) override;
    void EngineEvent(const std::string& name, const AnalyticsParameters& parameters) override;

    // The debug line for an event (tests).
    static std::string Describe(const std::string& name, const AnalyticsParameters& parameters);

private:
    bool collecting_ = false;
};

}  // namespace platform
