// The screens' calls to the host: the store, privacy-policy and maker's links go to the host
// exactly as the settings give them, and the offline notice's button sends the player to the
// network settings only where the host has them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/MenuPanelManager.h"
#include "frontend/UIGame.h"
#include "frontend/UIMenu.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Services.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Records what the screens ask of the host: the URLs in call order and how often the network
// settings were opened. Tests set reachable and wifiThrows directly to choose how the host answers
// next.
class PhoneLikeHost final : public HostService {
public:
    std::vector<std::string> urls;
    int wifiOpened = 0;
    bool reachable = false;
    bool wifiThrows = false;
    void ShowToast(const std::string&) override {}
    bool OpenURL(const std::string& url) override { return urls.push_back(url), true; }
    bool CanOpenWifiSettings() const override { return true; }
    bool OpenWifiSettings() override {
        // The throw comes before the count goes up, so a failed opening leaves wifiOpened
        // unchanged.
        if (wifiThrows) throw std::runtime_error("no activity");
        return ++wifiOpened, true;
    }
    bool internetReachable() override { return reachable; }
};

class HostCallsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        // The links test begins by expecting that no address is set, so the store has to start
        // empty.
        SettingsStore::DeleteAll();
        auto h = std::make_unique<PhoneLikeHost>();
        // The raw pointer is taken before the move, because h is null afterwards. Services then
        // owns the host, and the tests borrow it to set its flags and read its records.
        host = h.get();
        Services::InstallHost(std::move(h));
    }
    void TearDown() override {
        // The host is installed through static calls on Services, so without this it would stay in
        // place for later tests.
        Services::UseDesktopBackends();
        EngineTest::TearDown();
    }
    PhoneLikeHost* host = nullptr;
};

TEST_F(HostCallsTest, TheMenusLinksGoToTheHostAsTheSettingsGiveThem) {
    auto* panels = GameObject::Create("Panels")->AddComponent<MenuPanelManager>();
    auto* menu = GameObject::Create("Menu")->AddComponent<Game::UI::UIMenu>();
    panels->PrivacyPolicy();
    menu->MoreGames();
    menu->Rateus();
    EXPECT_TRUE(host->urls.empty()) << "no address set: nothing to open";
    SettingsStore::SetString("PrivacyPolicyUrl", "https://example.com/privacy");
    SettingsStore::SetString("MoreGamesUrl", "https://example.com/dev?id=Maker");
    SettingsStore::SetString("StoreDetailsUrl", "https://example.com/store/apps/details");
    SettingsStore::SetString("ApplicationId", "com.example.hero");
    panels->PrivacyPolicy();
    menu->MoreGames();
    menu->Rateus();
    // Content and order both count. The first two addresses arrive unchanged, query included,
    // while the store link is joined from two settings: StoreDetailsUrl, then ?id=, then
    // ApplicationId.
    EXPECT_EQ(host->urls, (std::vector<std::string>{"https://example.com/privacy", "https://example.com/dev?id=Maker",
                                                    "https://example.com/store/apps/details?id=com.example.hero"}));
}

TEST_F(HostCallsTest, OfflineTheNoticesButtonOpensTheNetworkSettingsWhereTheHostHasThem) {
    auto* screen = GameObject::Create("Screen")->AddComponent<Game::UI::UIGame>();
    GameObject* notice = GameObject::Create("NoInternet");
    screen->NoInternetPanel = notice;
    LogCapture log;
    screen->OnOkInternetConnectionPanel();
    EXPECT_EQ(host->wifiOpened, 1);
    EXPECT_TRUE(notice->activeSelf()) << "the notice stays until the network is back";
    EXPECT_TRUE(log.Contains(LogType::Log, "Internet On Start"));
    EXPECT_TRUE(log.Contains(LogType::Log, "Internet On end"));

    log.Clear();
    // The handler catches the host's exception and logs its text as an error. The closing log line
    // comes after the host call, so it is skipped.
    host->wifiThrows = true;
    screen->OnOkInternetConnectionPanel();
    EXPECT_TRUE(log.Contains(LogType::Error, "no activity"));
    EXPECT_FALSE(log.Contains(LogType::Log, "Internet On end")) << "the failure ends the step";

    host->reachable = true;
    screen->OnOkInternetConnectionPanel();
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(host->wifiOpened, 1);
}

}  // namespace
