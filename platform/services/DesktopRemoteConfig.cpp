/*
 * Answers lookups from a list of defaults held in memory. Completions are not called from within
 * the call that asks for them: each goes through Services::Post and runs at a later frame start.
 */
#include "platform/services/DesktopRemoteConfig.h"

#include "platform/services/Services.h"

namespace platform {

// Merges by name: a known name gets the new value in place, an unknown one is appended, and names
// missing from `defaults` keep what they had.
void DesktopRemoteConfig::SetDefaults(const std::vector<RemoteDefault>& defaults, std::function<void()> done) {
    for (const RemoteDefault& d : defaults) {
        bool replaced = false;
        for (RemoteDefault& mine : defaults_)
            if (mine.name == d.name) {
                mine.value = d.value;
                replaced = true;
            }
        if (!replaced) defaults_.push_back(d);
    }
    if (done) Services::Post(std::move(done));
}

void DesktopRemoteConfig::Fetch(double, std::function<void(const RemoteFetchResult&)> done) {
    if (!done) return;
    Services::Post([done = std::move(done)] {
        RemoteFetchResult result;
        result.outcome = RemoteFetchResult::Outcome::Faulted;
        result.status = RemoteFetchResult::Status::Failure;
        result.failure = RemoteFetchResult::Failure::Error;
        done(result);
    });
}

void DesktopRemoteConfig::Activate(std::function<void(const std::string&)> done) {
    if (done) Services::Post([done = std::move(done)] { done(std::string()); });
}

std::optional<RemoteValue> DesktopRemoteConfig::Value(const std::string& name) const {
    for (const RemoteDefault& d : defaults_)
        if (d.name == name) return d.value;
    return std::nullopt;
}

}  // namespace platform
