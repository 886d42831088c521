// The desktop backends of the phone services: ad loads fail through the listener at the next frame
// start, remote configuration gives its defaults and a fetch that could not complete, analytics is
// available, a toast shows for two seconds, and only http and https links reach the browser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/DesktopAds.h"
#include "platform/services/DesktopAnalytics.h"
#include "platform/services/DesktopHost.h"
#include "platform/services/DesktopRemoteConfig.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Keeps the notices in arrival order together with the thread that delivered each one, so
// `threads[i]` belongs to `heard[i]`.
struct HeardNotices : AdListener {
    std::vector<AdNotice> heard;
    std::vector<std::thread::id> threads;
    void OnAdNotice(const AdNotice& n) override {
        heard.push_back(n);
        threads.push_back(std::this_thread::get_id());
    }
};

// Puts the desktop backends in place around each test. Tests reach them through the static
// Services accessors, and queued work runs when a test calls Frame().
class DesktopServicesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Services::UseDesktopBackends();
    }
    // The listeners are locals of the test bodies and are gone by now, so both ad services must
    // let go of their pointers before anything else runs.
    void TearDown() override {
        Services::MediationAds().SetListener(nullptr);
        Services::DirectAds().SetListener(nullptr);
        Services::UseDesktopBackends();
        EngineTest::TearDown();
    }
};

// Initialize and Load each queue one notice, and a single Frame() delivers both in the order of
// the calls. The count is cumulative: two after the first frame, then three once the failed Show
// is heard.
TEST_F(DesktopServicesTest, ALoadFailsForWantOfANetworkAtTheNextFrameStart) {
    HeardNotices listener;
    AdService& ads = Services::MediationAds();
    ads.SetListener(&listener);
    ads.Initialize("");
    ads.Load(AdFormat::Rewarded, "unit");
    EXPECT_TRUE(listener.heard.empty()) << "nothing is heard inside the call";
    Frame();
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[0].kind, AdNoticeKind::Initialized);
    EXPECT_EQ(listener.heard[1].kind, AdNoticeKind::LoadFailed);
    EXPECT_EQ(listener.heard[1].format, AdFormat::Rewarded);
    EXPECT_EQ(listener.heard[1].errorCode, AdService::kNoNetwork);
    // A failed load leaves nothing ready, and the Show below is still answered with a notice
    // instead of silence, so a caller waiting for the end of an ad is not left hanging.
    EXPECT_FALSE(ads.IsReady(AdFormat::Rewarded, "unit"));
    ads.Show(AdFormat::Rewarded, "unit", "default");
    Frame();
    ASSERT_EQ(listener.heard.size(), 3u);
    EXPECT_EQ(listener.heard[2].kind, AdNoticeKind::DisplayFailed) << "nothing is ever shown, so no reward is paid";
}

// Covers two routes from a worker thread to the main one: an ad notice and a plain Services::Post.
// Neither may run on the thread that asked for it.
TEST_F(DesktopServicesTest, NoticesFromAnotherThreadReachTheListenerOnTheMainThread) {
    HeardNotices listener;
    AdService& ads = Services::DirectAds();
    ads.SetListener(&listener);
    std::thread network([&ads] { ads.Load(AdFormat::Interstitial, "unit"); });
    // Both workers are joined before Frame(), so their work is surely queued by then and the plain
    // variables can be read here without a race.
    network.join();
    bool ran = false;
    std::thread::id ranOn;
    std::thread other([&] { Services::Post([&] { ran = true, ranOn = std::this_thread::get_id(); }); });
    other.join();
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_FALSE(ran);
    Frame();
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Queued notices are dropped in two ways: the listener is taken away before the frame, or the
// engine is reset before it. The list is checked once at the end, so a notice from the first load
// that turned up after the listener came back would also fail the test.
TEST_F(DesktopServicesTest, AListenerThatLeftOrAResetHearsNothingQueued) {
    HeardNotices listener;
    AdService& ads = Services::MediationAds();
    ads.SetListener(&listener);
    ads.Load(AdFormat::Interstitial, "unit");
    ads.SetListener(nullptr);
    Frame();
    ads.SetListener(&listener);
    ads.Load(AdFormat::Interstitial, "unit");
    engine().Reset();
    Frame();
    EXPECT_TRUE(listener.heard.empty());
}

// Works on its own DesktopAds object and needs no frame, since banner state changes within the
// call. Showing a banner before it exists neither creates it nor is remembered: it is still hidden
// right after CreateBanner.
TEST_F(DesktopServicesTest, BannersAreKeptAsCreatedAndSwitched) {
    DesktopAds ads("test");
    ads.SetBannerVisible(AdFormat::Banner, "b", true);
    EXPECT_FALSE(ads.BannerExists(AdFormat::Banner, "b")) << "a banner is shown only once it exists";
    ads.CreateBanner(AdFormat::Banner, "b", AdPosition::Bottom);
    EXPECT_FALSE(ads.BannerVisible(AdFormat::Banner, "b"));
    ads.SetBannerVisible(AdFormat::Banner, "b", true);
    EXPECT_TRUE(ads.BannerVisible(AdFormat::Banner, "b"));
    // The format is part of a banner's identity: the same unit "b" under another format is a
    // different banner.
    EXPECT_FALSE(ads.BannerVisible(AdFormat::AdaptiveBanner, "b"));
    ads.DestroyBanner(AdFormat::Banner, "b");
    EXPECT_FALSE(ads.BannerExists(AdFormat::Banner, "b"));
}

TEST_F(DesktopServicesTest, RemoteConfigurationGivesItsDefaultsAndAFetchThatCouldNotComplete) {
    RemoteConfigService& remote = Services::RemoteConfig();
    bool set = false, fetched = false;
    RemoteFetchResult result;
    // Preset to the opposite of what is expected, so the Faulted check below cannot pass on a
    // value the callback never wrote.
    result.outcome = RemoteFetchResult::Outcome::Completed;
    remote.SetDefaults({{"ActionsAdsTime", 20LL}, {"IsBannerAd", true}}, [&] { set = true; });
    remote.Fetch(0.0, [&](const RemoteFetchResult& r) { fetched = true, result = r; });
    EXPECT_FALSE(set || fetched) << "completions come on a later frame";
    Frame();
    EXPECT_TRUE(set);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(result.outcome, RemoteFetchResult::Outcome::Faulted);
    EXPECT_EQ(result.status, RemoteFetchResult::Status::Failure);
    EXPECT_EQ(result.failure, RemoteFetchResult::Failure::Error);
    // The failed fetch leaves the defaults readable with their types. A key without a default
    // gives an empty optional, not false or zero.
    EXPECT_EQ(remote.Value("ActionsAdsTime"), RemoteValue(20LL));
    EXPECT_EQ(remote.Value("IsBannerAd"), RemoteValue(true));
    EXPECT_FALSE(remote.Value("IsRewardedAd").has_value());
}

TEST_F(DesktopServicesTest, AnalyticsIsAvailableAndEventsGoToTheDebugLogOnly) {
    bool available = false;
    std::string status;
    Services::Analytics().Start([&](bool a, const std::string& s) { available = a, status = s; });
    Frame();
    EXPECT_TRUE(available);
    EXPECT_EQ(status, "Available");
    // Values are written by type, strings without quotes, in the order given.
    EXPECT_EQ(DesktopAnalytics::Describe("ad_impression", {{"ad_source", std::string("net")}, {"value", 0.5}, {"n", 3LL}}),
              "ad_impression (ad_source=net, value=0.5, n=3)");
    LogCapture log;
    DesktopAnalytics analytics;
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("Video_Click", {});
    analytics.SetUserProperty("sign_up_method", "secret-value");
    analytics.DesignEvent("Video_Click");
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
    // The value of a user property must not appear in any log entry, whatever its level.
    for (const LogEntry& e : log.Entries()) EXPECT_EQ(e.message.find("secret-value"), std::string::npos) << e.message;
}

// The clock runs on real time and restarts with each message. "Again" comes 1.9 s after the first
// text; 1.9 s later, 3.8 s in all, it still shows, and another 0.3 s takes it to 2.2 s, past its
// limit.
TEST_F(DesktopServicesTest, AToastShowsItsTextForTwoSecondsOfRealTime) {
    auto& host = dynamic_cast<DesktopHost&>(Services::Host());
    EXPECT_EQ(host.ShownToast(), nullptr);
    host.ShowToast("Reward hase added");
    ASSERT_NE(host.ShownToast(), nullptr);
    EXPECT_EQ(host.ShownToast()->text(), "Reward hase added");
    Time::set_timeScale(0.0f);  // a paused game still lets it go
    Run(1.9f, 0.1f);
    EXPECT_NE(host.ShownToast(), nullptr);
    host.ShowToast("Again");
    Run(1.9f, 0.1f);
    ASSERT_NE(host.ShownToast(), nullptr) << "a new message starts its two seconds again";
    EXPECT_EQ(host.ShownToast()->text(), "Again");
    Run(0.3f, 0.1f);
    EXPECT_EQ(host.ShownToast(), nullptr);
    Time::set_timeScale(1.0f);
}

// One link and whether it should be accepted.
struct LinkCase {
    const char* url;
    bool opened;
};

class BrowserLinkTest : public testing::TestWithParam<LinkCase> {};

// An empty command means the link was refused. An accepted link comes back unchanged as the single
// argument after the program name.
TEST_P(BrowserLinkTest, OnlyWebLinksBecomeOneArgumentOfTheOpener) {
    const LinkCase& c = GetParam();
    const std::vector<std::string> command = DesktopHost::BrowserCommand(c.url);
    if (c.opened)
        EXPECT_EQ(command, (std::vector<std::string>{"xdg-open", c.url}));
    else
        EXPECT_TRUE(command.empty()) << c.url;
}

// Accepted links include an upper-case scheme and shell characters, which stay plain text inside
// the one argument. Refused ones have no scheme, no host after the slashes, another scheme, the
// look of an option, or a space or line break anywhere, even in front.
INSTANTIATE_TEST_SUITE_P(Links, BrowserLinkTest,
                         testing::Values(LinkCase{"https://example.com/privacy", true}, LinkCase{"http://example.com", true},
                                         LinkCase{"HTTPS://Example.com/details?id=a.b&x=1", true},
                                         LinkCase{"https://example.com/a;b|c$(d)`e`", true},
                                         LinkCase{"", false}, LinkCase{"example.com", false}, LinkCase{"https://", false},
                                         LinkCase{"https:///etc/passwd", false}, LinkCase{"file:///etc/passwd", false},
                                         LinkCase{"ftp://example.com", false}, LinkCase{"javascript:alert(1)", false},
                                         LinkCase{"market://details?id=x", false}, LinkCase{"--help", false},
                                         LinkCase{"https://example.com/a b", false}, LinkCase{"https://example.com/\n--x", false},
                                         LinkCase{" https://example.com", false}));

class DesktopLinkTest : public testing_support::EngineTest {};

// The launcher would report success, so a false result must come from the check of the link before
// any start. The warning quotes the link.
TEST_F(DesktopLinkTest, ARefusedLinkWarnsAndStartsNothing) {
    DesktopHost host;
    std::vector<std::vector<std::string>> started;
    host.SetLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    LogCapture log;
    EXPECT_FALSE(host.OpenURL("file:///etc/passwd"));
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_NE(log.Messages(LogType::Warning)[0].find("file:///etc/passwd"), std::string::npos);
}

// Two separate reasons hold back a valid link. The first call runs with HERO_TEST set; the second
// has it removed, so only the missing window is left to stop it.
TEST_F(DesktopLinkTest, AWebLinkStartsNothingInATestRunOrWithoutAWindow) {
    DesktopHost host;
    int started = 0;
    host.SetLauncher([&](const std::vector<std::string>&) { return ++started, true; });
    LogCapture log;
    // Must be fatal: a null result would be used to build the string below.
    ASSERT_NE(std::getenv("HERO_TEST"), nullptr) << "the test runner sets it";
    EXPECT_FALSE(host.OpenURL("https://example.com"));
    // Copied before unsetenv, which may invalidate the pointer getenv gave. The variable is put
    // back before the checks, so a failing one cannot leave it unset for later tests.
    const std::string kept = std::getenv("HERO_TEST");
    unsetenv("HERO_TEST");
    const bool withoutWindow = host.OpenURL("https://example.com");
    setenv("HERO_TEST", kept.c_str(), 1);
    EXPECT_FALSE(withoutWindow);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << "a web link is not refused";
}

// The lack of a settings page is an ordinary answer here, so the refusal stays out of the warnings
// and errors.
TEST_F(DesktopServicesTest, TheDesktopHasNoWifiSettingsToOpen) {
    HostService& host = Services::Host();
    EXPECT_FALSE(host.CanOpenWifiSettings());
    LogCapture log;
    EXPECT_FALSE(host.OpenWifiSettings());
    EXPECT_EQ(log.Count(LogType::Warning) + log.Count(LogType::Error), 0u);
}

// The forced value takes effect at once, without a frame: 0 reads as unreachable and 1 as
// reachable.
TEST_F(DesktopServicesTest, ReachabilityCanBeForcedForTests) {
    auto& host = dynamic_cast<DesktopHost&>(Services::Host());
    host.ForceInternetReachable(0);
    EXPECT_FALSE(host.internetReachable());
    host.ForceInternetReachable(1);
    EXPECT_TRUE(host.internetReachable());
    host.ForceInternetReachable(-1);
}

}  // namespace
