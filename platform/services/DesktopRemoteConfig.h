#pragma once
// Remote configuration on a desktop: no service to fetch from. The defaults are the values, and
// every fetch completes as faulted with an error, as a fetch does without a network.
#include <vector>

#include "platform/services/RemoteConfigService.h"

namespace platform {

class DesktopRemoteConfig final : public RemoteConfigService {
public:
    void SetDefaults(const std::vector<RemoteDefault>& defaults, std::function<void()> done) override;
    void Fetch(double cacheAgeSeconds, std::function<void(const RemoteFetchResult&)> done) override;
    void Activate(std::function<void(const std::string& fetchTime)> done) override;
    std::optional<RemoteValue> Value(const std::string& name) const override;

private:
    std::vector<RemoteDefault> defaults_;
};

}  // namespace platform
