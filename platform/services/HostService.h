#pragma once
// What the game asks of the machine it runs on: a short message to the player, links handed to
// the system's browser, the network settings, and whether a network is there.
#include <string>

namespace platform {

class HostService {
public:
    virtual ~HostService() = default;

    // A short message shown to the player for a moment, over whatever is on the screen.
    virtual void ShowToast(const std::string& text) = 0;
    // True when the link was handed on to be opened.
    virtual bool OpenURL(const std::string& url) = 0;
    // Whether the host has network settings the player can be sent to.
    virtual bool CanOpenWifiSettings() const = 0;
    // Opens them; true when it did.
    virtual bool OpenWifiSettings() = 0;
    // Whether a network other than the machine's own loopback is up.
    virtual bool internetReachable() = 0;
};

}  // namespace platform
