#pragma once
// Remote configuration: named values with defaults that a fetch from the service may replace once
// the fetched set is activated. Every completion is called on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using RemoteValue = std::variant<bool, long long, double, std::string>;

struct RemoteDefault {
    std::string name;
    RemoteValue value;
};

struct RemoteFetchResult {
    enum class Outcome { Completed = 0, Faulted = 1, Canceled = 2 };  // of the request itself
    enum class Status { Success = 0, Failure = 1, Pending = 2 };      // of the last fetch
    enum class Failure { None = 0, Throttled = 1, Error = 2, Other = 3 };
    Outcome outcome = Outcome::Faulted;
    Status status = Status::Failure;
    Failure failure = Failure::Error;
    std::string throttledUntil;  // with Throttled
    std::string fetchTime;       // of the last successful fetch
};

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    virtual void SetDefaults(const std::vector<RemoteDefault>& defaults, std::function<void()> done) = 0;
    // `cacheAgeSeconds` 0 asks the service itself, whatever was fetched before.
    virtual void Fetch(double cacheAgeSeconds, std::function<void(const RemoteFetchResult&)> done) = 0;
    // Makes the fetched values the current ones; `done` gets the time of that fetch.
    virtual void Activate(std::function<void(const std::string& fetchTime)> done) = 0;
    // The current value: the activated one, else the default; none when the name is unknown.
    virtual std::optional<RemoteValue> Value(const std::string& name) const = 0;
};

}  // namespace platform
