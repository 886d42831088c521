// Game flags, pause and resume, cooldowns, hierarchy helpers, sound settings and the singleton base.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "foundation/BaseListScriptable.h"
#include "foundation/ExtensionMethods.h"
#include "foundation/GameManager.h"
#include "foundation/GameplayUtils.h"
#include "foundation/Singleton.h"
#include "foundation/SoundManager.h"
#include "foundation/TimeManager.h"
#include "foundation/Utils.h"
#include "platform/core/Application.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/store/SettingsStore.h"
#include "player/PlayerInfoManager.h"

using Game::Managers::SoundManager;
using platform::DateTime;
using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Keeps settings in memory, so that money and volume values written by one test do not reach the
// disk. The clock overrides and the SoundManager are shared by the whole process and have to be
// put back by hand after each test.
class UtilsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
    }
    void TearDown() override {
        DateTime::SetNowOverride(std::nullopt);
        DateTime::SetLocalOffsetOverride(std::nullopt);
        // The listeners added by the tests capture local variables by reference. Left in these
        // lists, they would be called by a later test after those variables are gone.
        SoundManager::instance().SoundChanged.Clear();
        SoundManager::instance().GameSoundChanged.Clear();
        SoundManager::instance().MusicChanged.Clear();
        EngineTest::TearDown();
    }
};

TEST_F(UtilsTest, PauseRemembersTheFirstScaleAndResumeRestoresIt) {
    platform::Time::set_timeScale(0.5f);
    GameplayUtils::PauseGame();
    EXPECT_TRUE(GameplayUtils::OnPause());
    EXPECT_TRUE(SoundManager::instance().GameSoundMuted());
    // A second pause sees a time scale of zero. If it remembered that value, the resume below
    // would leave the game stopped instead of going back to 0.5.
    GameplayUtils::PauseGame();  // again while paused
    GameplayUtils::ResumeGame();
    EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.5f);
    EXPECT_FALSE(GameplayUtils::OnPause());
    EXPECT_FALSE(SoundManager::instance().GameSoundMuted());
    // Resuming without a pause restores the last remembered scale.
    platform::Time::set_timeScale(2.0f);
    GameplayUtils::ResumeGame(true);
    // The remembered 0.5 replaces the 2.0 set just before, so a resume that has no matching pause
    // can change a running game's speed.
    EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.5f);
    platform::Time::set_timeScale(1.0f);
    // The remembered scale outlives the test. A pause and resume at normal speed leaves 1.0 behind
    // for the tests that follow.
    GameplayUtils::PauseGame();
    GameplayUtils::ResumeGame();
}

TEST_F(UtilsTest, PauseWritesThePlainMoneyMirror) {
    auto* info = GameObject::Create("Info")->AddComponent<PlayerInfoManager>();
    ASSERT_EQ(PlayerInfoManager::Instance(), info);
    PlayerInfoManager::set_Money(1234);
    GameplayUtils::PauseGame();
    // The fallback of -1 tells a key that was not written apart from a real amount.
    EXPECT_EQ(platform::SettingsStore::GetInt("Money", -1), 1234);
    GameplayUtils::ResumeGame();
}

TEST_F(UtilsTest, PauseWithoutACountersServiceLeavesTheMoneyMirrorAlone) {
    // A value that a pause must not touch: with no PlayerInfoManager there is no amount to copy,
    // and writing a default would wipe the 5000.
    platform::SettingsStore::SetInt("Money", 5000);
    ASSERT_EQ(PlayerInfoManager::Instance(), nullptr);
    GameplayUtils::PauseGame();
    EXPECT_EQ(platform::SettingsStore::GetInt("Money", -1), 5000);
    GameplayUtils::ResumeGame();
}

TEST_F(UtilsTest, PauseMutesOnlyTheInGameSoundListeners) {
    SoundManager& sm = SoundManager::instance();
    // Set before the listeners are added, so the lists below hold only what the pause and the
    // resume send.
    sm.SetSoundValue(0.6f);
    std::vector<float> sound, game;
    sm.AddValueChangeByType(SoundManager::SoundType::Sound, [&](float v) { sound.push_back(v); });
    sm.AddValueChangeByType(SoundManager::SoundType::GameSound, [&](float v) { game.push_back(v); });
    GameplayUtils::PauseGame();
    GameplayUtils::ResumeGame();
    // Both lists are notified twice. Plain sound listeners hear the unchanged 0.6 each time, while
    // in-game ones hear 0 on pause and 0.6 on resume.
    EXPECT_EQ(sound, (std::vector<float>{0.6f, 0.6f}));
    EXPECT_EQ(game, (std::vector<float>{0.0f, 0.6f}));
}

TEST_F(UtilsTest, SoundListenersSeeTheOldStoredValueDuringTheChange) {
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.6f);
    float seenInside = -1.0f;
    // Listeners run before the new value is stored. A handler must use the value it is handed,
    // because asking the manager from inside it still gives the old 0.6.
    sm.SoundChanged.Add([&](float) { seenInside = sm.GetSoundValue(); });
    sm.SetSoundValue(0.3f);
    EXPECT_FLOAT_EQ(seenInside, 0.6f);
    EXPECT_FLOAT_EQ(sm.GetSoundValue(), 0.3f);
    // In-game sound has no stored value of its own here; it reads the same 0.3 that was set for
    // sound.
    EXPECT_FLOAT_EQ(sm.GetValueByType(SoundManager::SoundType::GameSound), 0.3f);
}

TEST_F(UtilsTest, SoundTypesRouteValuesAndListeners) {
    SoundManager& sm = SoundManager::instance();
    int music = 0, sound = 0, game = 0;
    sm.MusicChanged.Add([&](float) { ++music; });
    sm.SoundChanged.Add([&](float) { ++sound; });
    sm.GameSoundChanged.Add([&](float) { ++game; });
    sm.SetValueByType(0.25f, SoundManager::SoundType::Music);
    EXPECT_FLOAT_EQ(sm.GetValueByType(SoundManager::SoundType::Music), 0.25f);
    EXPECT_EQ((std::vector<int>{music, sound, game}), (std::vector<int>{1, 0, 0}));
    // Setting the in-game type changes the shared sound value, so the sound and in-game lists are
    // both notified, whereas music notifies its own list alone.
    sm.SetValueByType(0.75f, SoundManager::SoundType::GameSound);
    EXPECT_EQ((std::vector<int>{music, sound, game}), (std::vector<int>{1, 1, 1}));
    // A type outside the enumeration subscribes nothing but still hands back the sound list.
    platform::Event<float>& list = sm.AddValueChangeByType(static_cast<SoundManager::SoundType>(3), [](float) {});
    EXPECT_EQ(&list, &sm.SoundChanged);
    // One listener in each list from the top of the test. A subscription under the unknown type
    // would have made it four.
    EXPECT_EQ(sm.SoundChanged.Count() + sm.GameSoundChanged.Count() + sm.MusicChanged.Count(), 3u);
    sm.set_MusicMuted(true);
    float heard = -1.0f;
    // Added after the mute, so the first value it hears comes from SetMusicValue. That is 0 while
    // muted, yet the 0.5 is stored and is sent out when the mute is lifted.
    sm.MusicChanged.Add([&](float v) { heard = v; });
    sm.SetMusicValue(0.5f);
    EXPECT_FLOAT_EQ(heard, 0.0f);
    sm.set_MusicMuted(false);
    EXPECT_FLOAT_EQ(heard, 0.5f);
}

// startedAgo is in seconds, and a negative value puts the start in the future. cooldown and
// remaining are in whole seconds.
struct CooldownCase {
    double startedAgo;
    int64_t cooldown;
    bool onCooldown;
    int remaining;
};

TEST_F(UtilsTest, CooldownArithmetic) {
    const int64_t now = 133000000000000000LL;
    DateTime::SetNowOverride(now);
    // The remainder is cooldown minus elapsed time with the fraction cut towards zero: 60 - 10.4 =
    // 49.6 gives 49, and 60 - 61.5 = -1.5 gives -1. At exactly 60 the cooldown is already over. A
    // start five seconds ahead lengthens the wait, 10 + 5 = 15.
    const CooldownCase cases[] = {
        {10.4, 60, true, 49}, {61.5, 60, false, -1}, {60.0, 60, false, 0}, {0.0, 0, false, 0}, {-5.0, 10, true, 15},
    };
    for (const auto& c : cases) {
        int64_t start = now - static_cast<int64_t>(c.startedAgo * DateTime::TicksPerSecond);
        EXPECT_EQ(TimeManager::OnCoolDown(start, c.cooldown), c.onCooldown) << c.startedAgo;
        EXPECT_EQ(TimeManager::RemainingCooldawn(start, c.cooldown), c.remaining) << c.startedAgo;
    }
}

TEST_F(UtilsTest, AnotherDayComparesLocalDates) {
    DateTime::SetLocalOffsetOverride(3 * 3600);  // local = UTC + 3 h
    // Takes local wall-clock parts and moves them back three hours to get UTC. Midnight on 10
    // March local time becomes 21:00 on 9 March.
    auto fileTimeAtLocal = [](int y, int mo, int d, int h, int mi) {
        return DateTime::FromParts(y, mo, d, h, mi, 0, true).AddSeconds(-3 * 3600.0).ToFileTimeUtc();
    };
    const int64_t start = fileTimeAtLocal(2024, 3, 9, 23, 59);
    // The first case is only one minute after the start, and in UTC both moments fall on 9 March,
    // so a comparison of UTC dates or of elapsed hours would miss the change. The third lies
    // before the start but on the same local day, which does not count as another day.
    struct Case {
        int64_t now;
        bool another;
    } cases[] = {
        {fileTimeAtLocal(2024, 3, 10, 0, 0), true},
        {fileTimeAtLocal(2024, 3, 9, 23, 59), false},
        {fileTimeAtLocal(2024, 3, 9, 0, 1), false},
        {fileTimeAtLocal(2025, 1, 1, 12, 0), true},
    };
    for (const auto& c : cases) {
        DateTime::SetNowOverride(c.now);
        EXPECT_EQ(TimeManager::AnotherDay(start), c.another);
    }
}

TEST_F(UtilsTest, LayerInMaskTestsTheLayerModuloThirtyTwo) {
    const platform::LayerMask bit9(1 << 9);
    struct Case {
        int layer;
        // 41 is 32 + 9 and 73 is 64 + 9, so both land on bit 9 again.
        bool in;
    } cases[] = {{9, true}, {41, true}, {8, false}, {10, false}, {73, true}};
    for (const auto& c : cases) EXPECT_EQ(ExtensionMethods::LayerInMask(bit9, c.layer), c.in) << c.layer;
    // Bit 31 is the sign bit, which makes the mask a negative number. The test has to be for
    // non-zero; a check for greater than zero would miss this layer.
    EXPECT_TRUE(ExtensionMethods::LayerInMask(platform::LayerMask(static_cast<int>(0x80000000u)), 31));
}

TEST_F(UtilsTest, CopyTransformsMatchesChildrenByIndexThenByName) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto child = [](GameObject* parent, const char* name) {
        GameObject* c = GameObject::Create(name);
        c->transform()->SetParent(parent->transform(), false);
        return c;
    };
    GameObject* aLeg = child(a, "Leg");
    GameObject* aArm = child(a, "Arm");
    GameObject* aTail = child(a, "Tail");
    GameObject* aFoot = child(aLeg, "Foot");
    // At index 0 one side has Leg and the other Arm. A copy by position alone would put the leg's
    // offset on the arm, so a name that does not match has to be looked up among the siblings.
    GameObject* bArm = child(b, "Arm");  // order differs
    GameObject* bLeg = child(b, "Leg");
    GameObject* bFoot = child(bLeg, "Foot");
    a->transform()->set_localPosition(Vector3(1, 0, 0));
    aLeg->transform()->set_localPosition(Vector3(0, 2, 0));
    aArm->transform()->set_localScale(Vector3(3, 3, 3));
    aFoot->transform()->set_localRotation(Quaternion::Euler(0, 45, 0));
    aTail->transform()->set_localPosition(Vector3(9, 9, 9));

    Game::GlobalComponent::Utils::CopyTransforms(a->transform(), b->transform());
    EXPECT_EQ(b->transform()->localPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(bLeg->transform()->localPosition(), Vector3(0, 2, 0));
    EXPECT_EQ(bArm->transform()->localScale(), Vector3(3, 3, 3));
    // Compared by angle with a small tolerance, since rotations carry rounding. The foot is one
    // level further down, so this also shows that the copy goes into children of children.
    EXPECT_LT(Quaternion::Angle(bFoot->transform()->localRotation(), Quaternion::Euler(0, 45, 0)), 0.01f);
    EXPECT_EQ(b->transform()->childCount(), 2);  // the tail has no counterpart and is skipped
}

TEST_F(UtilsTest, DestroyChildrensDetachesAndDestroysEveryChild) {
    GameObject* root = GameObject::Create("Root");
    // A Ref tests false once its object is destroyed, which a raw pointer could not tell.
    std::vector<platform::Ref<GameObject>> kids;
    for (int i = 0; i < 3; ++i) {
        GameObject* c = GameObject::Create("Kid");
        c->transform()->SetParent(root->transform());
        kids.emplace_back(c);
    }
    ExtensionMethods::DestroyChildrens(root->transform());
    // The children are detached within the call, so the count is zero before any frame has run.
    // Their destruction is checked only after the next frame.
    EXPECT_EQ(root->transform()->childCount(), 0);
    Frame();
    for (auto& k : kids) EXPECT_FALSE(k);
    EXPECT_TRUE(platform::IsAlive(root));
}

TEST_F(UtilsTest, MyGetComponentToleratesMissingObjects) {
    GameObject* go = GameObject::Create("Go");
    EXPECT_EQ(ExtensionMethods::MyGetComponent<platform::Transform>(go), go->transform());
    // The cast gives the null pointer its type, so the call is made as it would be with a missing
    // GameObject.
    EXPECT_EQ(ExtensionMethods::MyGetComponent<platform::Transform>(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(UtilsTest, ScreenshotNameUsesTheTwentyFourHourClock) {
    const std::string dir = platform::Application::persistentDataPath();
    // A scale of 0 is raised to 1, because multiplying the screen size by it would give an empty
    // picture.
    const int s = GameplayUtils::ScreenshotScale(0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(GameplayUtils::ScreenshotScale(1), 1);
    EXPECT_EQ(GameplayUtils::ScreenshotScale(3), 3);
    DateTime morning = DateTime::FromParts(2024, 3, 9, 1, 5, 7, false);
    DateTime afternoon = DateTime::FromParts(2024, 3, 9, 13, 5, 7, false);
    // The name holds the size, then year, month and day, then hour, minute and second, with two
    // digits each. A twelve-hour clock would write 010507 for both times, and the afternoon file
    // could overwrite the morning one.
    EXPECT_EQ(GameplayUtils::ScreenshotFileName(s * 1920, s * 1080, morning), dir + "/screen-1920x1080-240309-010507.png");
    EXPECT_EQ(GameplayUtils::ScreenshotFileName(3840, 2160, afternoon), dir + "/screen-3840x2160-240309-130507.png");
}

TEST_F(UtilsTest, ScreenshotIsNamedByTheScreenSizeAndLogged) {
    // A folder of its own: other test programs share the default data folder and may clear it.
    const std::string saved = platform::Application::persistentDataPath();
    // The process number keeps test programs that run at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("hero-shot-" + std::to_string(::getpid()));
    platform::Application::SetPersistentDataPath(folder.string());
    // A destructor does the clean-up because a failed ASSERT returns from the test early. The
    // error code overload is used so that a failed removal does not throw out of the destructor.
    struct Restore {
        std::string path;
        std::filesystem::path folder;
        ~Restore() {
            platform::Application::SetPersistentDataPath(path);
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } restore{saved, folder};
    platform::Screen::SetResolution(1920, 1080, false);
    GameplayUtils::PerformScreenshot();
    // Stops before the date and time, which depend on the moment the test runs.
    const std::string prefix = "Screenshot saved to location: " + platform::Application::persistentDataPath() + "/screen-1920x1080-";
    auto lines = log.Messages(platform::LogType::Log);
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for the prefix.
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    const std::string path = lines[0].substr(std::string("Screenshot saved to location: ").size());
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
    // Headless, the capture is a blank frame of the screen's size, written at once.
    std::ifstream png(path, std::ios::binary);
    ASSERT_TRUE(png.good()) << path;
    char sig[8] = {};
    png.read(sig, 8);
    // A PNG file begins with one non-text byte followed by the letters PNG, so the comparison
    // starts at the second byte.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    png.close();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

class Row {
public:
    explicit Row(int v = 0) : value(v) {}
    int value;
};
class RowList : public BaseListScriptable<Row> {};

TEST_F(UtilsTest, BaseListReadsAddsAndClears) {
    RowList list;
    list.Add(Row(4));
    list.Add(Row(7));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1].value, 7);
    // With two rows the valid indices are 0 and 1. Both the first index past the end and a
    // negative one throw instead of reading outside the list.
    EXPECT_THROW(list[2], platform::ArgumentOutOfRangeException);
    EXPECT_THROW(list[-1], platform::ArgumentOutOfRangeException);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(UtilsTest, GameManagerKeepsTheFirstRegisteredInstance) {
    auto* first = GameObject::Create("GM")->AddComponent<Game::Managers::GameManager>();
    GameObject::Create("GM2")->AddComponent<Game::Managers::GameManager>();
    EXPECT_EQ(Game::Managers::GameManager::Instance(), first);
}

// Each singleton type keeps its own statics for the whole run.
class MadeSingleton : public Singleton<MadeSingleton> {};
class FoundSingleton : public Singleton<FoundSingleton> {};
// Its test leaves Instance yielding null, so the type is not shared with another test.
class ClosingSingleton : public Singleton<ClosingSingleton> {};

TEST_F(UtilsTest, SingletonIsCreatedWhenMissingAndSurvivesSceneChanges) {
    // Answers true although the test has placed no instance, so it does not tell whether an object
    // was already in the scene.
    EXPECT_TRUE(Singleton<MadeSingleton>::InstanceExists());
    MadeSingleton* s = MadeSingleton::Instance();
    EXPECT_EQ(s->gameObject()->name(), "(singleton) MadeSingleton");
    // The created object is moved to the scene that is kept across loads, which is what lets it
    // survive a scene change.
    EXPECT_EQ(s->gameObject()->scene(), platform::SceneManager::KeptAcrossLoadsScene());
    EXPECT_EQ(MadeSingleton::Instance(), s);
}

TEST_F(UtilsTest, SingletonFindsTheSceneInstanceAndADuplicateRemovesItself) {
    auto* placed = GameObject::Create("Placed")->AddComponent<FoundSingleton>();
    EXPECT_EQ(FoundSingleton::Instance(), placed);
    GameObject::Create("Dup")->AddComponent<FoundSingleton>();
    // The duplicate goes with its whole game object, and the frame lets that removal finish before
    // the search by name.
    Frame();
    EXPECT_EQ(GameObject::Find("Dup"), nullptr);
    EXPECT_EQ(FoundSingleton::Instance(), placed);  // the duplicate's end does not close the door
}

TEST_F(UtilsTest, SingletonYieldsNothingAfterItsInstanceIsDestroyed) {
    ClosingSingleton* s = ClosingSingleton::Instance();
    ASSERT_NE(s, nullptr);
    platform::Object::DestroyImmediate(s->gameObject());
    // A type that never had an instance gets one made on request, but one whose instance was
    // destroyed is not made again. Callers must therefore be ready for null.
    EXPECT_EQ(ClosingSingleton::Instance(), nullptr);
    EXPECT_FALSE(ClosingSingleton::InstanceExists());
}

}  // namespace

namespace {
TEST_F(UtilsTest, GameManagerTurnsVerticalSyncOffWhenItsSceneStarts) {
    platform::QualitySettings::set_vSyncCount(1);
    platform::GameObject::Create("gm")->AddComponent<Game::Managers::GameManager>();
    // Adding the component leaves the setting alone; it changes only when the first frame runs. A
    // value set in between is therefore overwritten.
    EXPECT_EQ(platform::QualitySettings::vSyncCount(), 1);
    Frame();
    EXPECT_EQ(platform::QualitySettings::vSyncCount(), 0);
}
}  // namespace
