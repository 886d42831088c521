#pragma once
// The desktop as host. A toast is a line of text at the bottom of the screen for two seconds of
// real time. Only http and https links are opened: handed to the desktop's browser by starting
// `xdg-open` with the link as its one argument (no shell), and never in test runs (HERO_TEST) or
// while no window is open; anything else is refused with a warning. A desktop has no Wi-Fi
// settings to send the player to.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/services/HostService.h"

namespace platform {

class GameObject;
class Text;

class DesktopHost final : public HostService {
public:
    static constexpr double kToastSeconds = 2.0;

    DesktopHost();
    ~DesktopHost() override;

    void ShowToast(const std::string& text) override;
    bool OpenURL(const std::string& url) override;
    bool CanOpenWifiSettings() const override { return false; }
    bool OpenWifiSettings() override;
    bool internetReachable() override;

    // The program and arguments that open `url`, or empty when the link is refused: only a
    // well-formed http or https link with a host and no spaces or control characters.
    static std::vector<std::string> BrowserCommand(const std::string& url);
    // Starts a program with its arguments, without a shell; false when it could not start. The
    // default starts it for real; tests put a recorder in its place.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // 1 reachable, 0 not, -1 ask the system (tests).
    void ForceInternetReachable(int answer) { forcedReachable_ = answer; }

    // The toast on screen now, if any (tests).
    const Text* ShownToast() const;
    // Hides the toast once its time is up (the services' frame start).
    void Tick();

private:
    Launcher launcher_;
    int forcedReachable_ = -1;
    Ref<GameObject> toast_;
    Ref<Text> toastText_;
    double toastUntil_ = 0.0;
};

}  // namespace platform
