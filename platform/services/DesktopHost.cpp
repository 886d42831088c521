/*
 * Serves the game's requests to the desktop: opening links, judging whether a network is there,
 * and showing short messages. A link passes through BrowserCommand, which either refuses it with
 * an empty command or builds the one given to the replaceable launcher, by default Spawn.
 * ShowToast builds its canvas on first use and sets a deadline; Tick must keep running afterwards,
 * as it alone hides the message.
 */
#include "platform/services/DesktopHost.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <sys/socket.h>
#include <thread>

#include "platform/core/Log.h"
#include "platform/render/Window.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// Passed to the child so that it inherits this process's environment, such as the display to open
// on.
extern char** environ;

namespace platform {

namespace {

// Starts argv[0] found on the PATH with the given arguments; no shell sees them. The child is
// reaped off the main thread, so a browser that takes its time holds nothing up.
bool Spawn(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers borrow the strings in args, which outlive the spawn call; the const_cast only
    // satisfies the C signature.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so errno is not consulted.
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Debug::LogWarning("Could not start " + args[0] + ": " + std::strerror(error));
        return false;
    }
    // Without a wait the ended child would stay a zombie. The thread holds its own copy of pid
    // because Spawn returns before it is done, and a wait broken by a signal is tried again.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// A link as it may appear in a warning: control characters would garble the log.
std::string Printable(const std::string& text) {
    std::string out = text.substr(0, 200);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// Only the text is lowered, so the prefix must be given in lower case. The cast matters because
// tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

DesktopHost::DesktopHost() : launcher_(&Spawn) {}
DesktopHost::~DesktopHost() = default;

std::vector<std::string> DesktopHost::BrowserCommand(const std::string& url) {
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return {};
    // A host must follow the scheme.
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return {};
    // Spaces and control characters refuse the link, while bytes above 0x7f pass, so unescaped
    // UTF-8 is kept.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return {};
    return {"xdg-open", url};
}

bool DesktopHost::OpenURL(const std::string& url) {
    std::vector<std::string> command = BrowserCommand(url);
    if (command.empty()) {
        Debug::LogWarning("Not opening \"" + Printable(url) + "\": only http and https links are handed to the browser");
        return false;
    }
    // Test runs and runs without a window have no one at the desktop to look at a browser.
    if (std::getenv("HERO_TEST") || !Window::IsOpen()) {
        Debug::Log("Open URL: " + url);
        return false;
    }
    // True says that the launcher started, not that a page opened; an empty launcher gives false.
    return launcher_ && launcher_(command);
}

bool DesktopHost::OpenWifiSettings() {
    Debug::Log("This desktop has no Wi-Fi settings to open");
    return false;
}

bool DesktopHost::internetReachable() {
    // A negative value means no override; 1 forces yes and any other value forces no.
    if (forcedReachable_ >= 0) return forcedReachable_ == 1;
    using clock = std::chrono::steady_clock;
    // Static, so the remembered answer is shared by every host object.
    static clock::time_point checked;
    static bool known = false, reachable = false;
    const clock::time_point now = clock::now();
    // Asked every frame by the in-game screen; the interfaces are looked at once a second at most.
    if (known && now - checked < std::chrono::seconds(1)) return reachable;
    known = true;
    checked = now;
    // Cleared before the query, so a failed getifaddrs counts as unreachable until the next look.
    reachable = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return reachable;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface may have no address, so null is tested before the family is read. With only
        // loopback up the answer is no; one running interface with an IPv4 or IPv6 address is
        // enough, though no server is contacted.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) {
            reachable = true;
            // Leaves the loop instead of returning, so that the list is still freed.
            break;
        }
    }
    freeifaddrs(list);
    return reachable;
}

void DesktopHost::ShowToast(const std::string& text) {
    // Built once and then reused; if either reference is gone, a whole new toast is made.
    if (!toast_ || !toastText_) {
        GameObject* go = GameObject::Create("Toast");
        go->AddComponent<RectTransform>();
        auto* canvas = go->AddComponent<Canvas>();
        canvas->sortingOrder = 32000;  // over every screen of the game
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = Vector2(1920.0f, 1080.0f);
        auto* box = GameObject::Create("Box")->AddComponent<RectTransform>();
        box->SetParent(go->transform(), false);
        // Anchors and pivot share the bottom middle, so the box's lower edge sits 140 units above
        // the canvas's and its top at 224.
        box->set_anchorMin(Vector2(0.5f, 0.0f));
        box->set_anchorMax(Vector2(0.5f, 0.0f));
        box->set_pivot(Vector2(0.5f, 0.0f));
        box->set_sizeDelta(Vector2(900.0f, 84.0f));
        box->set_anchoredPosition(Vector2(0.0f, 140.0f));
        auto* back = box->gameObject()->AddComponent<Image>();
        back->set_color(Color(0.1f, 0.1f, 0.1f, 0.8f));
        back->raycastTarget = false;
        auto* label = GameObject::Create("Text")->AddComponent<RectTransform>();
        label->SetParent(box, false);
        label->set_anchorMin(Vector2(0.0f, 0.0f));
        label->set_anchorMax(Vector2(1.0f, 1.0f));
        // With the anchors stretched over the box, the size is relative to it: 900 - 40 leaves 860
        // units for the text, at the full height of 84.
        label->set_sizeDelta(Vector2(-40.0f, 0.0f));
        label->set_anchoredPosition(Vector2(0.0f, 0.0f));
        auto* t = label->gameObject()->AddComponent<Text>();
        t->fontSize = 40;
        t->alignment = TextAnchor::MiddleCenter;
        t->raycastTarget = false;
        t->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
        Object::KeepAcrossLoads(go);
        toast_ = go;
        toastText_ = t;
    }
    toastText_->set_text(text);
    toast_->SetActive(true);
    // Every call restarts the time, so a second message replaces the first and still gets its full
    // kToastSeconds.
    toastUntil_ = Time::realtimeSinceStartupAsDouble() + kToastSeconds;
}

const Text* DesktopHost::ShownToast() const {
    // A toast that Tick has hidden still exists, so its active state decides whether one is
    // showing.
    if (!toast_ || !toastText_ || !toast_->activeSelf()) return nullptr;
    return toastText_.get();
}

void DesktopHost::Tick() {
    if (toast_ && toast_->activeSelf() && Time::realtimeSinceStartupAsDouble() >= toastUntil_) toast_->SetActive(false);
}

}  // namespace platform
