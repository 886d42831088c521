// The ad controllers and the hub through the services: a failed load is asked again after 2, 4,
// 8 s (a load that succeeds starts the wait over), a rewarded video pays once through the one
// pending callback, the direct network's reward shows the toast, paid impressions report
// "ad_impression", and the hub's analytics events and remote defaults reach the services exactly.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "economy/AdCallers.h"
#include "economy/AdMob_Wend.h"
#include "economy/AdsManager.h"
#include "economy/BraneController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/services/Services.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// An ad network whose loads succeed or fail as the test says, and that records what it is asked.
class ScriptedAds final : public AdService {
public:
    explicit ScriptedAds(std::string name) : name_(std::move(name)) {}

    bool loadsSucceed = false;
    std::vector<std::pair<AdFormat, float>> loads;  // format and game time of each load
    std::vector<std::pair<AdFormat, std::string>> shows;  // format and placement
    std::set<AdFormat> ready;

    // Answers within the call itself. The format only fills the notice, since starting up concerns
    // no single format.
    void Initialize(const std::string&) override { Say(AdNoticeKind::Initialized, AdFormat::Interstitial); }
    // The time is noted first and the format is marked ready before the notice goes out, so a
    // listener that asks IsReady on hearing Loaded gets true.
    void Load(AdFormat format, const std::string&) override {
        loads.emplace_back(format, Time::time());
        if (loadsSucceed) ready.insert(format);
        Say(loadsSucceed ? AdNoticeKind::Loaded : AdNoticeKind::LoadFailed, format);
    }
    bool IsReady(AdFormat format, const std::string&) const override { return ready.count(format) > 0; }
    // Showing uses up the ad, so the format is not ready again until another load succeeds or a
    // test marks it. No notice follows by itself; the test sends Hidden or RewardEarned through
    // Say when it wants one.
    void Show(AdFormat format, const std::string&, const std::string& placement) override {
        shows.emplace_back(format, placement);
        ready.erase(format);
    }
    void CreateBanner(AdFormat, const std::string&, AdPosition) override {}
    void SetBannerVisible(AdFormat, const std::string&, bool) override {}
    void DestroyBanner(AdFormat, const std::string&) override {}
    std::string NetworkName() const override { return name_; }

    // Lets a test play the network's part by sending a notice of its choice. Only a failed load
    // carries an error code; the other kinds carry 0.
    void Say(AdNoticeKind kind, AdFormat format) {
        AdNotice n;
        n.kind = kind;
        n.format = format;
        n.errorCode = kind == AdNoticeKind::LoadFailed ? kNoNetwork : 0;
        Notify(std::move(n));
    }
    std::vector<float> LoadTimes(AdFormat format) const {
        std::vector<float> times;
        for (const auto& [f, t] : loads)
            if (f == format) times.push_back(t);
        return times;
    }

private:
    std::string name_;
};

// Keeps design events apart from logged events, because one action can be reported through both
// and each list is checked separately. Progression, ad and engine events are dropped, so no test
// can rely on them.
class RecordingAnalytics final : public AnalyticsService {
public:
    std::vector<std::string> design;
    std::vector<std::pair<std::string, AnalyticsParameters>> events;
    std::vector<std::pair<std::string, std::string>> properties;
    bool collecting = false;

    void Start(ReadyCallback ready) override {
        // The answer is posted instead of given inside Start, so the hub learns that analytics is
        // ready only once the posted work has run. MakeHolder steps frames for that.
        Services::Post([ready] { ready(true, "Available"); });
    }
    void SetCollectionEnabled(bool on) override { collecting = on; }
    void SetUserProperty(const std::string& name, const std::string& value) override { properties.emplace_back(name, value); }
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override { events.emplace_back(name, parameters); }
    void DesignEvent(const std::string& name) override { design.push_back(name); }
    void ProgressionEvent(int, const std::string&) override {}
    void AdEvent(int, int, const std::string&, const std::string&) override {}
    void EngineEvent(const std::string&, const AnalyticsParameters&) override {}
};

class RecordingHost final : public HostService {
public:
    std::vector<std::string> toasts, urls;
    void ShowToast(const std::string& text) override { toasts.push_back(text); }
    // The comma expression records the address and then returns true, so the caller believes that
    // the page opened.
    bool OpenURL(const std::string& url) override { return urls.push_back(url), true; }
    bool CanOpenWifiSettings() const override { return false; }
    bool OpenWifiSettings() override { return false; }
    bool internetReachable() override { return true; }
};

class AdsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The ad counters live in the settings store, so each test starts from an empty one held
        // in memory; a count left by an earlier test would break the exact checks.
        SettingsStore::OpenInMemory();
        SettingsStore::DeleteAll();
        // This flag is static and outlives the ad holder, so a test that showed an ad would
        // otherwise leave it set for the next one.
        AdsManager::isInterstialAdPresent = false;
    }
    void TearDown() override {
        // The services are global, so the desktop ones are put back for whichever test runs next.
        // The raw pointers to the scripted services must not be used after this.
        Services::UseDesktopBackends();
        EngineTest::TearDown();
    }
    // Scripted networks and recorders in place of the desktop's, then the ad holder of the scenes.
    void WithScriptedServices() {
        auto m = std::make_unique<ScriptedAds>("mediated");
        auto d = std::make_unique<ScriptedAds>("direct");
        auto a = std::make_unique<RecordingAnalytics>();
        auto h = std::make_unique<RecordingHost>();
        // The raw pointers are taken before the moves below, since a moved-from unique_ptr is
        // null. A test calls this before MakeHolder, so that the components start against the
        // scripted services.
        mediation = m.get(), direct = d.get(), analytics = a.get(), host = h.get();
        Services::InstallMediationAds(std::move(m));
        Services::InstallDirectAds(std::move(d));
        Services::InstallAnalytics(std::move(a));
        Services::InstallHost(std::move(h));
    }
    // Puts the ad components on one object and lets them start. The first loads happen during this
    // short run, so the retry times in the tests count from here.
    void MakeHolder() {
        GameObject* holder = GameObject::Create("Ads");
        holder->AddComponent<AdsPrefabController>();
        ads = holder->AddComponent<AdsManager>();
        holder->AddComponent<AdMob_Wend>();
        hub = holder->AddComponent<Brane::Controller>();
        Run(0.1f);  // started, the networks up, the analytics ready
    }

    // Borrowed pointers: the services own the objects. The four service pointers stay null in a
    // test that keeps the desktop services.
    ScriptedAds* mediation = nullptr;
    ScriptedAds* direct = nullptr;
    RecordingAnalytics* analytics = nullptr;
    RecordingHost* host = nullptr;
    AdsManager* ads = nullptr;
    Brane::Controller* hub = nullptr;
};

// Gaps between successive loads, to the frame.
std::vector<float> Gaps(const std::vector<float>& times) {
    std::vector<float> gaps;
    // Starts at the second time, so an empty list or a single load gives no gaps. Loads at 0, 2, 6
    // and 14 s give 2, 4 and 8.
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

void ExpectGaps(const std::vector<float>& got, const std::vector<float>& want) {
    // An extra or missing load fails here, and the early return keeps the loop from reading past
    // the shorter list. The tolerance below allows for retries landing on whole frames.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.05f) << "gap " << i;
}

TEST_F(AdsTest, AFailedLoadIsAskedAgainAfterTwoFourAndEightSecondsAndASuccessStartsTheWaitOver) {
    WithScriptedServices();
    MakeHolder();
    // With the 0.1 s of MakeHolder this reaches 14.6 s: the loads at 0, 2, 6 and 14 s have failed,
    // and the next, due at 30 s, has not come.
    Run(14.5f);
    ExpectGaps(Gaps(mediation->LoadTimes(AdFormat::Interstitial)), {2.0f, 4.0f, 8.0f});
    EXPECT_EQ(ads->interstitialRetryAttempt, 4);
    // Each kind keeps its own count.
    ExpectGaps(Gaps(mediation->LoadTimes(AdFormat::Rewarded)), {2.0f, 4.0f, 8.0f});

    mediation->loadsSucceed = true;
    Run(16.5f);  // the retry due 16 s after the fourth failure loads one
    // The clock now stands near 31.1 s, just past the load due at 30 s. Its success sets the count
    // back to 0, which is what brings the next wait down to 2 s.
    EXPECT_EQ(ads->interstitialRetryAttempt, 0);
    ASSERT_TRUE(ads->InterstitialReady());
    ads->ShowInterstitial(false);
    ASSERT_EQ(mediation->shows.size(), 1u);
    EXPECT_TRUE(AdsManager::isInterstialAdPresent);
    // Switched off before the dismissal, so that the load which follows it fails and starts a new
    // wait.
    mediation->loadsSucceed = false;
    mediation->Say(AdNoticeKind::Hidden, AdFormat::Interstitial);  // dismissed: counted, loaded again
    // Counted before another frame runs. The notice is handled on a later frame, so both the
    // reload and its retry 2 s later come on top of this number.
    const size_t before = mediation->LoadTimes(AdFormat::Interstitial).size();
    Run(2.5f);
    const std::vector<float> times = mediation->LoadTimes(AdFormat::Interstitial);
    ASSERT_EQ(times.size(), before + 2);
    EXPECT_NEAR(times.back() - times[times.size() - 2], 2.0f, 0.05f) << "after a success the wait is 2 s again";
    EXPECT_EQ(SettingsStore::GetInt("InterstitialAdsCount", 0), 1);
}

TEST_F(AdsTest, OnTheDesktopLoadsKeepFailingAndARewardedRequestShowsAndPaysNothing) {
    MakeHolder();
    Run(20.0f);
    EXPECT_EQ(ads->interstitialRetryAttempt, 4) << "loads at 0, 2, 6 and 14 s failed; the next is due at 30 s";
    EXPECT_EQ(ads->rewardedRetryAttempt, 4);
    int calls = 0;
    // The request leaves its callback waiting, but no ad can be ready because the loads have all
    // failed, so nothing may call it.
    hub->RewardedVideo([&](bool) { ++calls; });
    Run(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(AdsManager::isInterstialAdPresent);
    EXPECT_EQ(SettingsStore::GetInt("RewardedAdsCount", 0), 0);
}

TEST_F(AdsTest, AMediatedRewardedVideoPaysOnceAndReportsClickThenCompleted) {
    WithScriptedServices();
    MakeHolder();
    // Marked ready by hand, because the scripted loads fail unless told otherwise.
    mediation->ready.insert(AdFormat::Rewarded);
    ASSERT_TRUE(hub->firebaseInitialized);
    // Starting the hub may already have reported events; clearing both lists leaves only those of
    // this request.
    analytics->design.clear();
    analytics->events.clear();
    // A list instead of a flag, so a second payment would show up as a second entry.
    std::vector<bool> results;
    hub->RewardedVideo([&](bool granted) { results.push_back(granted); });
    ASSERT_EQ(mediation->shows.size(), 1u);
    EXPECT_EQ(mediation->shows[0], std::make_pair(AdFormat::Rewarded, std::string("default")));
    EXPECT_TRUE(AdsManager::isInterstialAdPresent);
    mediation->Say(AdNoticeKind::RewardEarned, AdFormat::Rewarded);
    EXPECT_TRUE(results.empty()) << "the reward is handled on the next frame";
    Frame();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(SettingsStore::GetInt("RewardedAdsCount", 0), 1);
    // The whole list is compared, so the click must come before the completion and neither may be
    // reported twice.
    EXPECT_EQ(analytics->design, (std::vector<std::string>{"Video_Click", "Video_Completed"}));
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[0].first, "Video_Click");
    EXPECT_EQ(analytics->events[1].first, "Video_Completed");
    EXPECT_TRUE(analytics->events[0].second.empty());
}

TEST_F(AdsTest, OfTwoRequestsBeforeAnyRewardOnlyTheSecondCallbackRuns) {
    WithScriptedServices();
    MakeHolder();
    int first = 0, second = 0;
    hub->RewardedVideo([&](bool) { ++first; });
    // No ad is ready, so neither request shows one, yet each still stores its callback. There is a
    // single slot, so this call replaces the first callback, and the reward sent by hand below
    // reaches only the second.
    hub->RewardedVideo([&](bool) { ++second; });
    mediation->Say(AdNoticeKind::RewardEarned, AdFormat::Rewarded);
    Frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsTest, WithNeitherNetworkReadyNothingIsShownAndTheDirectNetworkLoadsOne) {
    WithScriptedServices();
    MakeHolder();
    // Loads made while starting up are counted first, so the check at the end sees only the one
    // caused by the request.
    const size_t directLoads = direct->LoadTimes(AdFormat::Rewarded).size();
    int calls = 0;
    hub->RewardedVideo([&](bool) { ++calls; });
    Run(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(mediation->shows.empty());
    EXPECT_TRUE(direct->shows.empty());
    EXPECT_EQ(direct->LoadTimes(AdFormat::Rewarded).size(), directLoads + 1);
}

TEST_F(AdsTest, TheDirectNetworksRewardPaysAndShowsTheToast) {
    WithScriptedServices();
    MakeHolder();
    // Only the direct network has an ad, so the request has to pass over the mediation and be
    // shown here.
    direct->ready.insert(AdFormat::Rewarded);
    std::vector<bool> results;
    hub->RewardedVideo([&](bool granted) { results.push_back(granted); });
    ASSERT_EQ(direct->shows.size(), 1u);
    direct->Say(AdNoticeKind::RewardEarned, AdFormat::Rewarded);
    Frame();
    EXPECT_EQ(results, std::vector<bool>{true});
    // The text is compared character for character, and the list must hold exactly one toast.
    EXPECT_EQ(host->toasts, std::vector<std::string>{"Reward hase added"});
    EXPECT_EQ(SettingsStore::GetInt("RewardedAdsCount", 0), 0) << "only the mediated rewards are counted";
}

TEST_F(AdsTest, APaidImpressionReportsAdImpressionWithItsSixParametersInOrder) {
    WithScriptedServices();
    MakeHolder();
    analytics->events.clear();
    AdNotice paid;
    paid.kind = AdNoticeKind::Paid;
    paid.format = AdFormat::Interstitial;
    paid.revenue = AdRevenue{"SomeNetwork", "unit-1", "INTER", 0.25};
    mediation->Notify(paid);
    paid.revenue.network = direct->NetworkName();  // served by the direct network: it reports its own
    mediation->Notify(paid);
    Frame();
    // Two notices went in and one event comes out: the second names the direct network as its
    // source, so it is left out and the revenue is not counted twice.
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].first, "ad_impression");
    // Order matters in this comparison. The platform is the mediation's own network name, while
    // source, unit, format and value come from the notice; the notice above sets no currency.
    const AnalyticsParameters want{{"ad_platform", std::string("mediated")}, {"ad_source", std::string("SomeNetwork")},
                                   {"ad_unit_name", std::string("unit-1")},  {"ad_format", std::string("INTER")},
                                   {"value", 0.25},                          {"currency", std::string("USD")}};
    EXPECT_EQ(analytics->events[0].second, want);
}

TEST_F(AdsTest, TheHubStartsAnalyticsAndTheRemoteDefaults) {
    WithScriptedServices();
    MakeHolder();
    EXPECT_TRUE(hub->firebaseInitialized);
    // The recorder starts with collection off, so true here means that the hub switched it on.
    EXPECT_TRUE(analytics->collecting);
    EXPECT_EQ(analytics->properties, (std::vector<std::pair<std::string, std::string>>{{"sign_up_method", "Google"}}));
    RemoteConfigService& remote = Services::RemoteConfig();
    // The test sets no remote values itself, so what is read here and below are the defaults in
    // place once the hub has started.
    EXPECT_EQ(remote.Value("ActionsAdsTime"), RemoteValue(20LL));
    for (const char* name : {"IsBannerAd", "IsAdaptiveBannerAd", "IsInterstitialAd", "IsRewardedAd"})
        EXPECT_EQ(remote.Value(name), RemoteValue(true)) << name;
}

TEST_F(AdsTest, TheRewardedInterstitialOfTheMediationPaysWhenDismissed) {
    WithScriptedServices();
    MakeHolder();
    mediation->ready.insert(AdFormat::Interstitial);
    std::vector<bool> results;
    // The callback is stored on the hub directly, without going through RewardedVideo, because the
    // interstitial is shown by the ads manager.
    hub->customActionVideo = [&](bool granted) { results.push_back(granted); };
    // The argument asks for a rewarded showing. With false, as in the retry test, a dismissal is
    // only counted.
    ads->ShowInterstitial(true);
    // Here the dismissal itself triggers the payment; no RewardEarned notice is sent, unlike for a
    // rewarded video.
    mediation->Say(AdNoticeKind::Hidden, AdFormat::Interstitial);
    Frame();
    EXPECT_EQ(results, std::vector<bool>{true});
}

}  // namespace
