#pragma once
// Usage analytics: the app-analytics events with parameters and user properties, the
// game-analytics design, progression and ad events, and the engine's own custom events. Each
// operation passes the names and values exactly as the game gives them.
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, long long, double> value;

    bool operator==(const AnalyticsParameter&) const = default;
};
using AnalyticsParameters = std::vector<AnalyticsParameter>;

class AnalyticsService {
public:
    // `available` false: the app-analytics events cannot be collected, and `status` says why.
    using ReadyCallback = std::function<void(bool available, const std::string& status)>;

    virtual ~AnalyticsService() = default;

    // Starts the game analytics and checks that the app analytics can run; `ready` is called on the
    // main thread with the answer.
    virtual void Start(ReadyCallback ready) = 0;
    virtual void SetCollectionEnabled(bool on) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    // App analytics: an event and its parameters, in the order given.
    virtual void LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
    // Game analytics.
    virtual void DesignEvent(const std::string& name) = 0;
    virtual void ProgressionEvent(int status, const std::string& name) = 0;
    virtual void AdEvent(int action, int adType, const std::string& network, const std::string& placement) = 0;
    // The engine's analytics: a custom event with its parameter set.
    virtual void EngineEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
};

}  // namespace platform
