// The gameplay HUD in a small scene, built in code and read back from the text the scene generator
// writes for it: the bars follow the stats they are given, the death screen takes the place of the
// HUD and gives it back, and the fee line waits for the HUD to show.
#include <gtest/gtest.h>

#include "foundation/PoolManager.h"
#include "frontend/DangerIndicator.h"
#include "frontend/HudLayout.h"
#include "frontend/InGameLogManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/CharacterStat.h"
#include "player/CharacterStatDisplay.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "tests/TestSupport.h"

using namespace platform;
using Game::Character::Stats::CharacterStat;
using Game::Character::Stats::StatBar;

namespace {

// The HUD's text as the scene generator writes it: laid out under a template canvas.
std::string HudText() {
    GameObject* canvas = GameObject::CreateTemplate("Canvas");
    canvas->AddComponent<Canvas>();
    HudLayout::Build(canvas->transform());
    std::vector<SceneProblem> problems;
    std::string text = SceneFile::Write({canvas}, false, &problems);
    for (const auto& p : problems) ADD_FAILURE() << p.Text();
    // The template goes once its text is taken, so a test that reads the text back works on that
    // copy and shares nothing with the objects it was written from.
    Object::DestroyImmediate(canvas);
    return text;
}

// The parameter picks how the HUD comes to be: false builds it straight into the scene, true
// writes it to text and reads it back. The test bodies don't know which one they got, so anything
// the text loses shows up as a failure of the ReadFromSceneText run alone.
class HudLayoutTest : public testing_support::EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        // The entity manager is a singleton that outlives a test, so it is emptied here and again
        // in TearDown to keep entities of one test out of the next.
        EntityManager::Instance().Clear();
        if (GetParam()) {
            SceneLoad load = SceneFile::Read(HudText(), "hud.json");
            for (const auto& p : load.problems) ADD_FAILURE() << p.Text();
            // A fatal failure in SetUp makes the test framework skip the test body, so the bodies
            // can use hud without checking it for null.
            ASSERT_EQ(load.roots.size(), 1u);
            Transform* root = load.roots[0]->transform()->Find(HudLayout::RootName);
            ASSERT_NE(root, nullptr);
            hud = dynamic_cast<RectTransform*>(root);
        } else {
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            hud = HudLayout::Build(canvas->transform());
        }
        ASSERT_NE(hud, nullptr);
        // One frame lets the new components run their start code before a test looks at them.
        Frame();
    }
    void TearDown() override {
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    // Finds a part by its path below the HUD root, not below the canvas. The fatal ASSERT macros
    // can't be used in a function that returns a value, so a wrong path is recorded as a failure
    // and null is returned; callers that go straight on to GetComponent need a path that exists.
    GameObject* Part(const char* path) {
        Transform* t = hud->transform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : nullptr;
    }
    float SliderOf(const char* path) { return Part(path)->GetComponent<Slider>()->value(); }

    RectTransform* hud = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BuiltOrRead, HudLayoutTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "ReadFromSceneText" : "BuiltInCode"; });

}  // namespace

TEST_P(HudLayoutTest, TheBarsShowTheStatsTheyAreGiven) {
    CharacterStat health, stamina;
    health.StatDisplay = Part("HudPanel/HealthBar")->GetComponent<StatBar>();
    stamina.StatDisplay = Part("HudPanel/StaminaBar")->GetComponent<StatBar>();
    // Setup takes the current value first and the maximum second, and the bar shows their ratio:
    // 150 of 200 is 0.75. The change of -120 below leaves 30 of 200, which is 0.15, and stamina
    // goes from 100 to 0.
    health.Setup(150.0f, 200.0f);
    stamina.Setup(100.0f, 100.0f);
    EXPECT_NEAR(SliderOf("HudPanel/HealthBar"), 0.75f, 1e-5f);
    EXPECT_NEAR(SliderOf("HudPanel/StaminaBar"), 1.0f, 1e-5f);
    health.Change(-120.0f);
    stamina.Change(-100.0f);
    EXPECT_NEAR(SliderOf("HudPanel/HealthBar"), 0.15f, 1e-5f);
    EXPECT_NEAR(SliderOf("HudPanel/StaminaBar"), 0.0f, 1e-5f);
    // The fill the slider stretches ends where the value is.
    Canvas::ForceUpdateCanvases();
    auto* fill = static_cast<RectTransform*>(Part("HudPanel/HealthBar/Fill Area/Fill")->transform());
    // The anchor is a fraction of the parent's width, so it can be compared with the slider's
    // value directly.
    EXPECT_NEAR(fill->anchorMax().x, 0.15f, 1e-5f);
}

TEST_P(HudLayoutTest, TheDeathScreenReplacesTheHudAndTheFeeLineShowsOnceTheHudIsBack) {
    GameObject::Create("Pools")->AddComponent<PoolManager>();
    GameObject::Create("Info")->AddComponent<PlayerInfoManager>();
    auto* registry = GameObject::Create("Players")->AddComponent<PlayerManager>();
    auto* player = GameObject::Create("Player")->AddComponent<Player>();
    registry->Player = player;
    GameObject* hospital = GameObject::Create("Hospital");
    hospital->AddComponent<PlayerRespawnPoint>()->Kind = PlayerDieManager::PointKind::Hospital;
    // The hospital stands away from the player's starting place, so the equal positions checked
    // later show that the player was really moved.
    hospital->transform()->set_position(Vector3(50, 0, 0));
    Frame();
    PlayerInfoManager::set_Money(700);
    PlayerDieManager* die = PlayerDieManager::Instance();
    ASSERT_NE(die, nullptr);
    // The manager sits on the HUD root, above both HudPanel and DeadPanel. Hiding either panel
    // therefore leaves it active, and it can go on running the death sequence.
    ASSERT_EQ(die->gameObject(), hud->gameObject());
    GameObject* game = Part("HudPanel");
    GameObject* dead = Part("DeadPanel");
    EXPECT_TRUE(game->activeSelf());
    EXPECT_FALSE(dead->activeSelf());

    player->Dead = true;
    player->LastDamageType = DamageType::Bullet;
    // The death is staged by hand: the dead flag and the damage type are set first, then the
    // manager is told.
    die->OnPlayerDie();
    EXPECT_FALSE(game->activeSelf());
    EXPECT_TRUE(dead->activeSelf());
    auto* log = Part("HudPanel/InGameLog")->GetComponent<InGameLogManager>();
    auto* message = Part("DeadPanel/DeadMessageText")->GetComponent<Text>();
    // The message is compared after each frame and the match remembered, because the full text
    // need not still be there when the sequence ends.
    bool typed = false;
    // The loop ends when the manager clears deadEventTriggered. The limit of 400 frames makes a
    // sequence that never finishes fail the checks below instead of hanging the test.
    for (int i = 0; i < 400 && die->deadEventTriggered; ++i) {
        Frame();
        if (message->text() == HudLayout::DeathMessage) typed = true;
        // The HUD is hidden, so its log shows nothing yet.
        EXPECT_TRUE(log->Shown().empty());
    }
    EXPECT_TRUE(typed);
    EXPECT_EQ(player->transform()->position(), hospital->transform()->position());
    // The fee is 500: 700 less 500 leaves 200, and the same amount appears in the log line as
    // -500$.
    EXPECT_EQ(PlayerInfoManager::Money(), 200);
    // Half a second more gives the black screen time to clear and the log, active again with
    // HudPanel, time to show the fee line that was waiting.
    Run(0.5f);
    EXPECT_TRUE(game->activeSelf());
    EXPECT_FALSE(dead->activeSelf());
    // At most zero, not exactly zero, so a fade whose last step goes slightly below zero also
    // passes.
    EXPECT_LE(Part("DeadPanel/BlackScreen")->GetComponent<Image>()->color().a, 0.0f);
    ASSERT_EQ(log->Shown().size(), 1u);
    EXPECT_EQ(log->Shown()[0]->text(), "-500$");
    EXPECT_TRUE(log->Shown()[0]->gameObject()->activeInHierarchy());
}

TEST(InGameLogFormat, EachTypePutsTheTextIntoItsFormat) {
    struct Case {
        MessageType type;
        const char* text;
        const char* line;
    };
    // The text goes in as it is given and the format adds the rest. HealthPack brings its own plus
    // sign, while NegativeMoney adds none, so the caller has to pass the minus: -1000 becomes
    // -1000$.
    const Case cases[] = {{MessageType::Money, "250", "250$"},
                          {MessageType::HealthPack, "25", "+25HP"},
                          {MessageType::Bullets, "Pistol", "Pistol ammo"},
                          {MessageType::QuestStart, "Delivery", "'Delivery' starting."},
                          {MessageType::QuestFailed, "Delivery", "'Delivery' failed!"},
                          {MessageType::Enegry, "10", "+10 enegry"},
                          {MessageType::NegativeMoney, "-1000", "-1000$"}};
    for (const Case& c : cases) EXPECT_EQ(InGameLogManager::Format(c.type, c.text), c.line);
    EXPECT_EQ(InGameLogManager::ColorOf(MessageType::QuestFailed), Color(1, 0, 0, 1));
}

TEST_P(HudLayoutTest, LogLinesShowOneAtATimeAndTheOldestGoesWhenTheFourthShows) {
    GameObject::Create("Pools")->AddComponent<PoolManager>();
    auto* log = Part("HudPanel/InGameLog")->GetComponent<InGameLogManager>();
    // StartedShowTime is the pause in seconds between one line and the next. The long life time
    // keeps lines from expiring during the first part, so a line that goes there was pushed out by
    // a newer one.
    log->StartedShowTime = 0.5f;
    log->MessageLifeTime = 10.0f;
    // Registering just queues the lines, 100 to 500; they begin to show when a frame runs.
    for (int i = 1; i <= 5; ++i) log->RegisterNewMessage(MessageType::Money, std::to_string(i * 100));
    EXPECT_EQ(log->Waiting().size(), 5u);
    EXPECT_TRUE(log->Shown().empty());
    Frame();
    ASSERT_EQ(log->Shown().size(), 1u);
    Run(0.4f);
    EXPECT_EQ(log->Shown().size(), 1u);  // spacing not over yet
    Run(0.2f);
    EXPECT_EQ(log->Shown().size(), 2u);
    // With a line every half second, the first shows at about 0, the second at 0.5, the third at
    // 1.0 and the fourth at 1.5. By now about 1.6 seconds have passed, so 100$ has been pushed
    // out, 200$ to 400$ are shown and 500$ still waits.
    Run(1.0f);
    // The fourth line brings the count to four: the oldest goes at once.
    ASSERT_EQ(log->Shown().size(), 3u);
    EXPECT_EQ(log->Shown()[0]->text(), "200$");
    EXPECT_EQ(log->Shown()[2]->text(), "400$");
    EXPECT_EQ(log->Waiting().size(), 1u);
    // The shown lines stack down the log a line apart, the oldest on top, none drawn over another.
    Canvas::ForceUpdateCanvases();
    for (size_t i = 1; i < log->Shown().size(); ++i)
        EXPECT_NEAR(log->Shown()[i - 1]->transform()->localPosition().y - log->Shown()[i]->transform()->localPosition().y, 40.0f, 0.5f)
            << log->Shown()[i]->text();
    // Lines leave after their life time.
    log->MessageLifeTime = 1.0f;
    // Twelve seconds also covers lines that keep the ten seconds they began with: the fourth,
    // shown at about 1.5, would be gone by 11.5. The fifth gets its turn and expires within the
    // same run.
    Run(12.0f);
    EXPECT_TRUE(log->Shown().empty());
    EXPECT_TRUE(log->Waiting().empty());
}

// This test runs without the fixture, so it resets the engine itself at the start, between its two
// cases and at the end.
TEST(HudLayoutPlayer, ThePlayerGivenShowsItsHealthAndStaminaOnTheBarsUnlessItNamesOthers) {
    Engine::Instance().Reset();
    SettingsStore::OpenInMemory();
    auto* player = GameObject::Create("Player")->AddComponent<Player>();
    // The stats are set up before the HUD exists. The bars can show 0.25 and 0.5 right after Build
    // only if Build both links them and passes on the current values.
    player->Health.Setup(30.0f, 120.0f);
    player->stats.stamina.Setup(50.0f, 100.0f);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    RectTransform* hud = HudLayout::Build(canvas->transform(), player);
    auto* health = hud->transform()->Find("HudPanel/HealthBar")->gameObject()->GetComponent<StatBar>();
    auto* stamina = hud->transform()->Find("HudPanel/StaminaBar")->gameObject()->GetComponent<StatBar>();
    EXPECT_EQ(player->Health.StatDisplay.get(), health);
    EXPECT_EQ(player->stats.stamina.StatDisplay.get(), stamina);
    EXPECT_NEAR(health->GetComponent<Slider>()->value(), 0.25f, 1e-5f);
    EXPECT_NEAR(stamina->GetComponent<Slider>()->value(), 0.5f, 1e-5f);
    // 30 plus 60 is 90 of 120, so the bar moves to 0.75 through the link Build made.
    player->Health.Change(60.0f);
    EXPECT_NEAR(health->GetComponent<Slider>()->value(), 0.75f, 1e-5f);

    // A player whose data names its own display keeps it.
    Engine::Instance().Reset();
    auto* other = GameObject::Create("Player")->AddComponent<Player>();
    GameObject* ownBar = GameObject::Create("OwnBar");
    ownBar->AddComponent<Slider>();
    auto* own = ownBar->AddComponent<StatBar>();
    other->Health.StatDisplay = own;
    GameObject* canvas2 = GameObject::Create("Canvas");
    canvas2->AddComponent<Canvas>();
    RectTransform* hud2 = HudLayout::Build(canvas2->transform(), other);
    EXPECT_EQ(other->Health.StatDisplay.get(), own);
    // The choice is made for each stat on its own: health keeps the display it named, while
    // stamina, which named none, gets the bar of the new HUD.
    EXPECT_EQ(other->stats.stamina.StatDisplay.get(), hud2->transform()->Find("HudPanel/StaminaBar")->gameObject()->GetComponent<StatBar>());
    Engine::Instance().Reset();
}

// The scene generator lays the HUD out for the scene's player body and writes both: read back, the
// body's stats drive the bars through the links in the text.
TEST(HudLayoutPlayer, ReadFromTheSceneTextThePlayersBarsFollowItsHealthAndStamina) {
    Engine::Instance().Reset();
    SettingsStore::OpenInMemory();
    std::string text;
    {
        GameObject* body = GameObject::CreateTemplate("Player");
        auto* player = body->AddComponent<Player>();
        GameObject* canvas = GameObject::CreateTemplate("Canvas");
        canvas->AddComponent<Canvas>();
        HudLayout::Build(canvas->transform(), player);
        std::vector<SceneProblem> problems;
        // Both roots go into one text because the player's stats refer to bars under the canvas,
        // and such a link can be restored only if both ends are written.
        text = SceneFile::Write({body, canvas}, false, &problems);
        for (const auto& p : problems) ADD_FAILURE() << p.Text();
        Object::DestroyImmediate(body);
        Object::DestroyImmediate(canvas);
    }
    SceneLoad load = SceneFile::Read(text, "gameplay.json");
    for (const auto& p : load.problems) ADD_FAILURE() << p.Text();
    ASSERT_EQ(load.roots.size(), 2u);
    // Roots come back in the order they were written, the body first and the canvas second.
    auto* player = load.roots[0]->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    GameObject* healthObject = GameObject::Find("Canvas/Hud/HudPanel/HealthBar");
    GameObject* staminaObject = GameObject::Find("Canvas/Hud/HudPanel/StaminaBar");
    ASSERT_NE(healthObject, nullptr);
    ASSERT_NE(staminaObject, nullptr);
    EXPECT_EQ(player->Health.StatDisplay.get(), healthObject->GetComponent<StatBar>());
    EXPECT_EQ(player->stats.stamina.StatDisplay.get(), staminaObject->GetComponent<StatBar>());

    struct Step {
        float health, stamina;  // changes
        float healthShown, staminaShown;
    };
    player->Health.Setup(30.0f, 120.0f);
    player->stats.stamina.Setup(50.0f, 100.0f);
    // The changes add up from 30 of 120 and 50 of 100. The second step gives 90 of 120 and 25 of
    // 100. The third would go to -110 and 525, so it checks that the values stop at zero and at
    // the maximum.
    const Step steps[] = {{0.0f, 0.0f, 0.25f, 0.5f}, {60.0f, -25.0f, 0.75f, 0.25f}, {-200.0f, 500.0f, 0.0f, 1.0f}};
    for (const Step& s : steps) {
        player->Health.Change(s.health);
        player->stats.stamina.Change(s.stamina);
        EXPECT_NEAR(healthObject->GetComponent<Slider>()->value(), s.healthShown, 1e-5f) << s.health;
        EXPECT_NEAR(staminaObject->GetComponent<Slider>()->value(), s.staminaShown, 1e-5f) << s.stamina;
    }
    Engine::Instance().Reset();
}

TEST_P(HudLayoutTest, TheDangerWarningShowsOneMessageAtATimeAndPulses) {
    auto* danger = DangerIndicator::Instance();
    ASSERT_NE(danger, nullptr);
    GameObject* panel = Part("HudPanel/DangerIndicator/DangerPanel");
    auto* text = Part("HudPanel/DangerIndicator/DangerPanel/DangerText")->GetComponent<Text>();
    EXPECT_FALSE(panel->activeSelf());
    // Here log is the fixture's own capture. An indicator whose panel has no Image reports an
    // error, so a count of zero shows that the HUD's panel was wired up correctly.
    EXPECT_EQ(log.Count(LogType::Error), 0u);

    danger->Activate("You are too hight. Сome down!");
    // While one warning is up, a second Activate leaves its text alone and is not queued. The same
    // message appears at the end because it is sent again after Deactivate.
    danger->Activate("The car is sinking");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text(), "You are too hight. Сome down!");

    // Down to the quiet level over its duration, then back up.
    auto* image = panel->GetComponent<Image>();
    Frame();
    engine().Run(0.5f, 0.02f);
    const float half = image->tint().a;
    EXPECT_LT(half, 0.9f);
    EXPECT_GT(half, 0.1f);
    // This takes the pulse to about 1.1 seconds, close to its lowest point. Half a second later
    // the tint has to be clearly stronger again, by more than 0.2, which shows that the fade turns
    // round.
    engine().Run(0.6f, 0.02f);
    const float low = image->tint().a;
    engine().Run(0.5f, 0.02f);
    EXPECT_GT(image->tint().a, low + 0.2f);

    danger->Deactivate();
    EXPECT_FALSE(panel->activeSelf());
    danger->Activate("The car is sinking");
    EXPECT_EQ(text->text(), "The car is sinking");
}

TEST(DangerIndicatorAlone, APanelWithoutAnImageIsReported) {
    platform::Engine::Instance().Reset();
    LogCapture log;
    GameObject* go = GameObject::Create("Danger");
    // The object is switched off while the component is added and its Panel set, so the
    // component's start check runs on SetActive(true) and finds a panel that has no Image.
    go->SetActive(false);
    auto* d = go->AddComponent<DangerIndicator>();
    d->Panel = GameObject::Create("Panel");
    go->SetActive(true);
    EXPECT_TRUE(log.Contains(LogType::Error, "Set panel for danger indicator and check that panel have component 'Image'"));
    d->Activate("x");
    EXPECT_TRUE(d->Panel->activeSelf());
    platform::Engine::Instance().StepFrame(0.02f);  // no image: no pulse, no fault
    platform::Engine::Instance().Reset();
}
