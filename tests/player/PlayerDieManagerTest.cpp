// The death screen and the respawn: where the player comes back, what it costs, the screen's
// sequence in real and game time, the death cause told to the mission hub, the respawn points the
// content registers and the death ragdoll chosen by damage type.
#include <string>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/GameManager.h"
#include "frontend/InGameLogManager.h"
#include "frontend/MenuPanelManager.h"
#include "missions/Achievement.h"
#include "missions/GameEventManager.h"
#include "npc/FactionsManager.h"
#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerInteractionsManager.h"
#include "player/DontGoThroughThings.h"
#include "player/Player.h"
#include "player/CharacterPropsController.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "tests/player/PlayerFixture.h"

using platform::GameObject;
using platform::Vector3;
using Cause = SuicideAchievment::DethType;
using Game::GlobalComponent::Qwest::GameEventManager;

namespace {

// Hears the death cause with the game time it came at.
// An achievement on the hub: achievements hear the cause itself (tasks hear None).
struct CauseRecorder : Game::GlobalComponent::Qwest::Achievement {
    // Causes are kept in the order they came. Tests also use the size as a stop signal: they run
    // frames until the expected number of causes has arrived, then check the entries by index.
    std::vector<std::pair<Cause, float>> heard;
    void PlayerDeadEvent(Cause type) override { heard.emplace_back(type, platform::Time::time()); }
};

// A hub whose one achievement records the causes it hears.
inline CauseRecorder& MakeHubWithRecorder() {
    // Recorder and hub share one game object, and the recorder has its name before the hub joins
    // it. The reference returned points at a component that the object holds, so a test reads it
    // but does not free it.
    GameObject* go = GameObject::Create("Hub");
    auto* recorder = go->AddComponent<CauseRecorder>();
    recorder->achievementName = "CauseRecorderTest";
    go->AddComponent<GameEventManager>();
    return *recorder;
}

class PlayerDieManagerTest : public player_test::PlayerTest {
protected:
    // Builds what a respawn touches: the services first, then the player, and last the manager
    // under test. PlayerTest::SetUp has to run before the rest, since it gives the fresh engine
    // these objects live in. The points stand far apart, the hospital at x 100, the police at x
    // -100 and the ports along z, so a body brought to the wrong one fails the position check.
    void SetUp() override {
        PlayerTest::SetUp();
        info = MakeInfo();
        factions = MakeFactions();
        GameObject::Create("Pools")->AddComponent<PoolManager>();
        auto* managers = GameObject::Create("Players");
        registry = managers->AddComponent<PlayerManager>();
        player = Make<Player>("Player", Vector3(0, 0, 0));
        registry->Player = player;
        player->dontGoThroughThings = player->gameObject()->AddComponent<DontGoThroughThings>();
        hospital = GameObject::Create("HospitalRessurectPoint");
        hospital->transform()->set_position(Vector3(100, 0.2f, 0));
        police = GameObject::Create("PoliceRessurectPoint");
        police->transform()->set_position(Vector3(-100, 0.2f, 0));
        // Of the respawn points only this one is turned. The respawn table compares rotations too,
        // so a respawn that copied the place but not the facing would fail in the police cases.
        police->transform()->set_rotation(platform::Quaternion::Euler(0, 90, 0));
        portNear = GameObject::Create("Port near");
        portNear->transform()->set_position(Vector3(0, 0.7f, 30));
        portFar = GameObject::Create("Port far");
        portFar->transform()->set_position(Vector3(0, 0.7f, -300));
        die = Make<PlayerDieManager>("DieManager");
        die->HospitalRessurectPoint = hospital;
        die->PoliceRessurectPoint = police;
        // With the far port listed first, simply taking the first entry gives the wrong answer.
        // From the drowning place (0, -1, 10) the near port is about 20 units away and the far one
        // about 310.
        die->Ports = {portFar, portNear};
        // The message log keeps its lines waiting while it has no place to show them.
        auto* line = GameObject::Create("Line");
        line->AddComponent<platform::Text>();
        line->SetActive(false);
        lines = Make<InGameLogManager>("Log");
        lines->TextSample = line->GetComponent<platform::Text>();
        Frame();
    }
    // Writes the dead state straight into the player's fields, with no damage dealt. The test then
    // calls OnPlayerDie for the whole sequence or RessurectPlayer for the respawn alone. Each call
    // makes a new killer, so one test can kill the player several times with different causes.
    void Kill(DamageType type, Faction killerFaction) {
        auto* killer = Make<HitEntity>("Killer");
        killer->Faction = killerFaction;
        player->LastDamageType = type;
        player->LastHitOwner = killer;
        player->Health.Current = 0;
        player->Dead = true;
    }
    // The death screen's panels, linked to the manager: a black image and a message typed on it.
    struct DeathScreen {
        // Tests unpack this struct by position with structured bindings, so the field order is
        // part of its contract. The two animators have the same type: swapping them would still
        // compile and would turn the panel checks round.
        MenuPanelManager* menu;
        platform::Animator* gameAnim;
        platform::Animator* deadAnim;
        platform::Image* black;
        platform::Text* message;
    };
    DeathScreen MakeDeathScreen() {
        DeathScreen s;
        s.menu = GameObject::Create("UI")->AddComponent<MenuPanelManager>();
        s.gameAnim = GameObject::Create("Game")->AddComponent<platform::Animator>();
        auto* deadPanel = GameObject::Create("Dead");
        s.deadAnim = deadPanel->AddComponent<platform::Animator>();
        s.black = GameObject::Create("Black")->AddComponent<platform::Image>();
        s.message = GameObject::Create("Message")->AddComponent<platform::Text>();
        deadPanel->SetActive(false);
        s.menu->FirstOpen = s.gameAnim;
        // The game's panel is not among these links. The menu alone knows it, as its FirstOpen,
        // and the tests expect it to be current again when the screen has ended.
        die->Links = {s.menu, s.deadAnim, s.black, s.message};
        // The timings in the tests rest on this level and on the message's length. At 0.1 a frame,
        // level 1 takes ten steps; at 0.2 real seconds a character, ten characters take 2 s.
        // Change either one and the expected times must follow.
        die->BlackScreenLevel = 1.0f;
        die->DeadMessage = "0123456789";
        return s;
    }

    PlayerInfoManager* info = nullptr;
    Game::Factions::FactionsManager* factions = nullptr;
    PlayerManager* registry = nullptr;
    Player* player = nullptr;
    GameObject* hospital = nullptr;
    GameObject* police = nullptr;
    GameObject* portNear = nullptr;
    GameObject* portFar = nullptr;
    PlayerDieManager* die = nullptr;
    InGameLogManager* lines = nullptr;
};

// One death and its expected outcome. The last two fields have to agree with the money: 800 before
// and 300 after goes with the line "-500$", and equal amounts go with an empty line.
struct RespawnCase {
    const char* name;
    DamageType damage;
    Faction killer;
    bool transformer;
    int money;
    const char* point;
    int moneyAfter;
    const char* logLine;  // empty: no line
};

class RespawnTable : public PlayerDieManagerTest, public ::testing::WithParamInterface<RespawnCase> {};

}  // namespace

TEST_P(RespawnTable, PlaceAndFeeFollowTheCauseAndTheMoney) {
    const RespawnCase c = GetParam();
    PlayerInfoManager::set_Money(c.money);
    // The store gets the amount too, because the test reads it back from there. Where no fee is
    // due, that read must find this value and not its fallback of -1.
    platform::SettingsStore::SetInt("Money", c.money);
    player->IsTransformer = c.transformer;
    player->transform()->set_position(Vector3(0, -1, 10));  // drowned near the near port
    Kill(c.damage, c.killer);

    // Called directly, so there is no screen and no waiting. The checks follow without a frame in
    // between, which is why the body's position can be compared exactly with the point's.
    die->RessurectPlayer();

    EXPECT_FALSE(player->Dead);
    EXPECT_FLOAT_EQ(player->Health.Current, player->Health.Max);
    GameObject* expected = GameObject::Find(c.point);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(player->transform()->position(), expected->transform()->position());
    EXPECT_TRUE(platform::Quaternion::Angle(player->transform()->rotation(), expected->transform()->rotation()) < 0.01f);
    // The anti-tunnelling ray starts afresh at the respawn point, not at the place of death.
    const DontGoThroughThings* sweep = player->dontGoThroughThings.get();
    EXPECT_EQ(sweep->previousPosition, expected->transform()->position() + sweep->offset);
    EXPECT_EQ(PlayerInfoManager::Money(), c.moneyAfter);
    EXPECT_EQ(platform::SettingsStore::GetInt("Money", -1), c.moneyAfter);
    // The line waits in the log because the sample text is inactive, so it can be read here. A
    // free respawn must leave nothing waiting, not even a line for a fee of zero.
    if (c.logLine[0]) {
        ASSERT_EQ(lines->Waiting().size(), 1u);
        EXPECT_EQ(lines->Waiting()[0]->text(), c.logLine);
        EXPECT_EQ(lines->Waiting()[0]->color(), InGameLogManager::ColorOf(MessageType::NegativeMoney));
    } else {
        EXPECT_TRUE(lines->Waiting().empty());
    }
}

// The fee is taken whole or not at all. Drowning costs 500, so 800 becomes 300 and 300 stays as it
// is; a gang kill with exactly 500 leaves 0. A police kill costs 1000, so 1500 becomes 500 and 999
// is untouched. A transformer keeps its 1500 even after a gang kill.
INSTANTIATE_TEST_SUITE_P(
    Cases, RespawnTable,
    ::testing::Values(RespawnCase{"DrownedPoor", DamageType::Water, Faction::NoneFaction, false, 300, "Port near", 300, ""},
                      RespawnCase{"DrownedRich", DamageType::Water, Faction::NoneFaction, false, 800, "Port near", 300, "-500$"},
                      RespawnCase{"ShotByPolice", DamageType::Bullet, Faction::Police, false, 1500, "PoliceRessurectPoint", 500, "-1000$"},
                      RespawnCase{"ShotByPolicePoor", DamageType::Bullet, Faction::Police, false, 999, "PoliceRessurectPoint", 999, ""},
                      RespawnCase{"ShotByGang", DamageType::Bullet, Faction::Gang, false, 500, "HospitalRessurectPoint", 0, "-500$"},
                      RespawnCase{"Broke", DamageType::Collision, Faction::NoneFaction, false, 0, "HospitalRessurectPoint", 0, ""},
                      RespawnCase{"Transformer", DamageType::Bullet, Faction::Gang, true, 1500, "HospitalRessurectPoint", 1500, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Drowned or shot by the police, the respawn asks to lose the weapon (which for now only says so
// with the debug switch on); other deaths, or the designer switch off, ask nothing.
TEST_F(PlayerDieManagerTest, TheRespawnAsksToLoseTheWeaponAfterWaterOrPolice) {
    struct Case {
        DamageType damage;
        Faction killer;
        bool lostWeaponAfterDead;
        bool asks;
    };
    // The switch is static and would carry over into later tests, so its value is kept here and
    // put back after the loop.
    const bool debugs = Game::Managers::GameManager::ShowDebugs;
    Game::Managers::GameManager::ShowDebugs = true;
    for (const Case& c : {Case{DamageType::Water, Faction::NoneFaction, true, true}, Case{DamageType::Bullet, Faction::Police, true, true},
                          Case{DamageType::Bullet, Faction::Gang, true, false}, Case{DamageType::Water, Faction::NoneFaction, false, false}}) {
        // Contains looks through the whole log. Without clearing it, the last two rows, which
        // expect silence, would find the line left by the first two.
        log.Clear();
        die->LostWeaponAfterDead = c.lostWeaponAfterDead;
        Kill(c.damage, c.killer);
        die->RessurectPlayer();
        // The text has to match the game's message letter for letter, its spelling included.
        EXPECT_EQ(log.Contains(platform::LogType::Log, "Need implement this function in weapon controlle"), c.asks)
            << static_cast<int>(c.damage) << " " << static_cast<int>(c.killer) << " " << c.lostWeaponAfterDead;
    }
    Game::Managers::GameManager::ShowDebugs = debugs;
}

// Both ports are 10 units from the origin. Asking twice with the list turned round shows that the
// place in the list decides, not the name or the order of creation.
TEST_F(PlayerDieManagerTest, PortsAtEqualDistanceGiveTheOneListedFirst) {
    GameObject* a = GameObject::Create("A");
    a->transform()->set_position(Vector3(10, 0, 0));
    GameObject* b = GameObject::Create("B");
    b->transform()->set_position(Vector3(-10, 0, 0));
    die->Ports = {a, b};
    EXPECT_EQ(die->NearestPort(Vector3::zero()), a);
    die->Ports = {b, a};
    EXPECT_EQ(die->NearestPort(Vector3::zero()), b);
}

TEST_F(PlayerDieManagerTest, RespawnPointsThatRegisterAreAddedToThePortsNeverReplacingThem) {
    // The fixture's own ports and hospital are taken away first, so whatever is found at the end
    // came from registration.
    die->Ports.clear();
    die->HospitalRessurectPoint = nullptr;
    std::vector<GameObject*> ports;
    for (int i = 0; i < 3; ++i) {
        ports.push_back(GameObject::Create("Port " + std::to_string(i)));
        // The kind is set after the component has been added, so registration has to read it later
        // than that; the checks wait until frames have run.
        ports.back()->AddComponent<PlayerRespawnPoint>()->Kind = PlayerDieManager::PointKind::Port;
    }
    GameObject* h = GameObject::Create("Hospital");
    h->AddComponent<PlayerRespawnPoint>()->Kind = PlayerDieManager::PointKind::Hospital;
    Frame();
    // A later group of respawners (another part of the city) adds its points to the same list.
    GameObject* late = GameObject::Create("Late port");
    late->AddComponent<PlayerRespawnPoint>()->Kind = PlayerDieManager::PointKind::Port;
    Frame();
    die->RegisterRespawnPoint(PlayerDieManager::PointKind::Port, ports[1]);  // known already: kept once

    // Three early ports and the late one make four; registering ports[1] again must neither add a
    // fifth nor move it. The order counts as well, because NearestPort settles ties by it.
    ASSERT_EQ(die->Ports.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(die->Ports[static_cast<size_t>(i)].get(), ports[static_cast<size_t>(i)]);
    EXPECT_EQ(die->Ports[3].get(), late);
    EXPECT_EQ(die->HospitalRessurectPoint.get(), h);
}

TEST_F(PlayerDieManagerTest, DeathResetsThePoliceAndTheirFriendsToNeutral) {
    // The police stand first in one row and second in the other. Only the friendly row may spread
    // the reset: the military goes from -12 to 0 with the police, while the hostile gang keeps its
    // -11.
    factions->NpcTable().push_back({Faction::Police, Faction::Military, Relations::Friendly});
    factions->NpcTable().push_back({Faction::Gang, Faction::Police, Relations::Hostile});
    factions->ChangePlayerRelations(Faction::Police, -14.0f);
    factions->ChangePlayerRelations(Faction::Military, -12.0f);
    factions->ChangePlayerRelations(Faction::Gang, -11.0f);
    Kill(DamageType::Bullet, Faction::Police);
    // No frame runs after this call, so the relations must be reset inside it and not at some
    // later stage of the death screen.
    die->OnPlayerDie();
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), 0.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Military), 0.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Gang), -11.0f);
}

TEST_F(PlayerDieManagerTest, DeathHidesTheVehiclePrompts) {
    auto* interactions = GameObject::Create("Interactions")->AddComponent<PlayerInteractionsManager>();
    GameObject* in = GameObject::Create("GetIn");
    GameObject* out = GameObject::Create("GetOut");
    interactions->GetInVehicleButton = in;
    interactions->GetOutVehicleButton = out;
    // Both buttons are fresh, active objects at this point, so finding them inactive afterwards is
    // the work of the death.
    Kill(DamageType::Bullet, Faction::Gang);
    die->OnPlayerDie();
    EXPECT_FALSE(in->activeSelf());
    EXPECT_FALSE(out->activeSelf());
}

TEST_F(PlayerDieManagerTest, DeathTakesTheRiderOffItsBoard) {
    auto* props = GameObject::Create("Props")->AddComponent<CharacterPropsController>();
    GameObject* board = GameObject::Create("Board");
    // The ride is set up by hand: the same board is both the entry in the props table and the prop
    // in use, and the flags say that the rider is on it. The death must clear the flags and hide
    // the board together.
    props->props[0].behaviour = HumanoidBehaiviour::HoverBoard;
    props->props[0].propObject = board;
    props->behaviour = HumanoidBehaiviour::HoverBoard;
    props->propObject = board;
    props->isSkating = true;
    props->IsIk = true;
    Kill(DamageType::Bullet, Faction::Gang);
    die->OnPlayerDie();
    EXPECT_FALSE(props->isSkating);
    EXPECT_FALSE(props->IsIk);
    EXPECT_FALSE(board->activeSelf());
}

// Samples the screen once a frame and checks the order and length of its phases afterwards. In
// real seconds, dark is reached at about 0.045, the message is full near 1.85 and empty near 3.95,
// the trigger falls near 4.05, the screen is clear near 4.07 and the cause is told near 8.07.
TEST_F(PlayerDieManagerTest, TheScreenDarkensTypesErasesClearsAndTellsTheCauseTwoSecondsLater) {
    auto [menu, gameAnim, deadAnim, black, message] = MakeDeathScreen();
    CauseRecorder& recorder = MakeHubWithRecorder();
    Frame();
    // Slow motion: the typing runs on real seconds, the last wait on game seconds.
    platform::Time::set_timeScale(0.5f);
    PlayerInfoManager::set_Money(1500);
    player->transform()->set_position(Vector3(5, 0, 5));
    Kill(DamageType::Bullet, Faction::Police);
    std::vector<float> diedAt, resurrectedAt;
    die->PlayerDiedEvent.Add([&](float t) { diedAt.push_back(t); });
    die->PlayerResurrectEvent.Add([&](float t) { resurrectedAt.push_back(t); });

    const float start = platform::Time::realtimeSinceStartup();
    die->OnPlayerDie();
    die->OnPlayerDie();  // a second death while the screen runs is ignored
    EXPECT_EQ(diedAt.size(), 1u);
    EXPECT_EQ(menu->GetCurrentPanel(), deadAnim);

    // Small frames, so the frame a wait ends on adds little to the timings below.
    constexpr float dt = 0.005f;
    std::vector<float> alphas;
    // A value of -1 means not seen yet, and each moment is stored once, the first time its
    // condition holds.
    float fullMessageAt = -1, emptyAgainAt = -1, triggerOffAt = -1, clearGameAt = -1, clearRealAt = -1;
    bool movedWhileDark = false;
    // The limit is 4000 frames of 0.005 s, or 20 s, against some 8 s needed. It turns a cause that
    // never comes into a failed check instead of an endless loop.
    for (int i = 0; i < 4000 && recorder.heard.empty(); ++i) {
        Frame(dt);
        const float now = platform::Time::realtimeSinceStartup() - start;
        const float a = black->color().a;
        alphas.push_back(a);
        if (a >= 1.0f - 1e-4f && player->transform()->position() == police->transform()->position()) movedWhileDark = true;
        if (message->text() == "0123456789" && fullMessageAt < 0) fullMessageAt = now;
        // The message is empty before typing starts too, so emptiness counts only after the full
        // text was seen. The clear screen below depends on this moment in the same way.
        if (fullMessageAt > 0 && message->text().empty() && emptyAgainAt < 0) emptyAgainAt = now;
        if (!die->deadEventTriggered && triggerOffAt < 0) triggerOffAt = now;
        if (emptyAgainAt > 0 && a <= 0.0f && clearGameAt < 0) {
            clearGameAt = platform::Time::time();
            clearRealAt = now;
        }
    }
    // The checks below index up to alphas[8], so a run that ended early has to stop here.
    ASSERT_GT(alphas.size(), 12u);
    // 0.1 a frame, whatever the frame's length: the first step at the death, one per frame after.
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(alphas[i], 0.1f * static_cast<float>(i + 2), 1e-4f) << "frame " << i;
    EXPECT_GE(alphas[8], 1.0f - 1e-4f);
    // The player is back and charged while the screen is dark.
    EXPECT_TRUE(movedWhileDark);
    EXPECT_EQ(PlayerInfoManager::Money(), 500);
    ASSERT_EQ(resurrectedAt.size(), 1u);
    // Ten characters at 0.2 real seconds although the game runs at half speed: typed in 2 s (the
    // last one shows at 1.8 s), read for 1 s, erased in 1 s; each wait may end one frame late.
    const float fade = 9 * dt;
    EXPECT_NEAR(fullMessageAt, fade + 1.8f, 11 * dt);
    // The last character stays 0.2 s, the full text is read for 1 s, and then the first of ten
    // characters goes at once with nine waits of 0.1 s after it: 2.1 s in all.
    EXPECT_NEAR(emptyAgainAt - fullMessageAt, 0.2f + 1.0f + 0.9f, 12 * dt);
    EXPECT_NEAR(triggerOffAt, emptyAgainAt + 0.1f, 2 * dt);
    // Clearing takes twice the darkening's step: five frames.
    EXPECT_NEAR(clearRealAt - triggerOffAt, 5 * dt, 1.5f * dt);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].first, Cause::Shooting);
    // Two game seconds after the screen cleared: four real seconds at half speed.
    EXPECT_NEAR(recorder.heard[0].second - clearGameAt, PlayerDieManager::DeadEventDelay, 2 * dt);
    EXPECT_NEAR(platform::Time::realtimeSinceStartup() - start - clearRealAt, 2 * PlayerDieManager::DeadEventDelay, 3 * dt);
    EXPECT_EQ(menu->GetCurrentPanel(), gameAnim);
}

// Back at the hospital while the screen still types its message, the player can die again: that
// death gets a screen of its own and brings him back once more; the hub hears both deaths.
TEST_F(PlayerDieManagerTest, ADeathWhileTheScreenStillTypesGetsItsOwnScreenAndRespawn) {
    auto [menu, gameAnim, deadAnim, black, message] = MakeDeathScreen();
    CauseRecorder& recorder = MakeHubWithRecorder();
    Frame();
    int resurrected = 0;
    die->PlayerResurrectEvent.Add([&](float) { ++resurrected; });
    Kill(DamageType::Bullet, Faction::Gang);
    die->OnPlayerDie();
    // Waits until the player is back and three characters are typed, both of them. Seven
    // characters are still to come then, so the second death falls well inside the first screen.
    for (int i = 0; i < 400 && (player->Dead || message->text().size() < 3); ++i) Frame(0.02f);
    ASSERT_FALSE(player->Dead) << "back while the screen is dark";
    ASSERT_TRUE(die->deadEventTriggered) << "and the message still types";
    // The second cause differs from the first, so the recorder shows that each death was told with
    // its own cause and in the right order.
    Kill(DamageType::Water, Faction::NoneFaction);
    die->OnPlayerDie();
    for (int i = 0; i < 1000 && recorder.heard.size() < 2; ++i) Frame(0.02f);
    EXPECT_FALSE(player->Dead) << "the second death brings him back too";
    EXPECT_EQ(resurrected, 2);
    ASSERT_EQ(recorder.heard.size(), 2u) << "both deaths are told";
    EXPECT_EQ(recorder.heard[0].first, Cause::Shooting);
    EXPECT_EQ(recorder.heard[1].first, Cause::Drowing);
    EXPECT_FALSE(die->deadEventTriggered);
    EXPECT_LE(black->color().a, 0.0f) << "the screen clears";
    EXPECT_EQ(menu->GetCurrentPanel(), gameAnim) << "onto the game's panel, not the death panel";
}

TEST(PlayerDeathCause, FollowsTheWheelFlagThenTheLastDamageType) {
    struct Case {
        bool inCar;
        DamageType damage;
        Cause cause;
    };
    // The second row matters most: water at the wheel is still a car accident, so the flag goes
    // before the damage type. Types with no cause of their own give None.
    const Case cases[] = {{true, DamageType::Bullet, Cause::CarAccident}, {true, DamageType::Water, Cause::CarAccident},
                          {false, DamageType::Water, Cause::Drowing},     {false, DamageType::Explosion, Cause::Explosion},
                          {false, DamageType::Collision, Cause::Falling}, {false, DamageType::Bullet, Cause::Shooting},
                          {false, DamageType::Instant, Cause::None},      {false, DamageType::MeleeHit, Cause::None},
                          {false, DamageType::Energy, Cause::None}};
    for (const Case& c : cases)
        EXPECT_EQ(PlayerDieManager::DeathCause(c.inCar, c.damage), c.cause) << static_cast<int>(c.damage) << " in car " << c.inCar;
}

TEST_F(PlayerDieManagerTest, ADeathAtTheWheelIsToldAsACarAccidentOnceAndTheFlagClears) {
    CauseRecorder& recorder = MakeHubWithRecorder();
    Kill(DamageType::Water, Faction::NoneFaction);
    // Water damage alone would be told as drowning, so a car accident here can come only from the
    // flag. It has to clear afterwards, or the next death on foot would be told as one too.
    die->dieInCar = true;
    die->OnPlayerDie();
    // Eight seconds outlast the delay before the cause is told, and leave time for a wrong second
    // telling to show up.
    Run(8.0f);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].first, Cause::CarAccident);
    EXPECT_FALSE(die->dieInCar);
}

TEST_F(PlayerDieManagerTest, TheDeathRagdollIsTheFirstEntryOfTheLastDamageType) {
    GameObject* burnt = GameObject::CreateTemplate("Burnt");
    GameObject* torn = GameObject::CreateTemplate("Torn");
    GameObject* second = GameObject::CreateTemplate("Second");
    EXPECT_EQ(die->GetSpecificRagdoll(DamageType::Explosion), nullptr);
    EXPECT_FALSE(log.Contains(platform::LogType::Log, "GetSpecificRagdoll"));  // an empty table logs nothing
    // Explosion is listed twice with different ragdolls. The search must stop at the first match,
    // so "Second" is not reached.
    die->RagdolChangers = {{DamageType::Explosion, burnt}, {DamageType::Bullet, torn}, {DamageType::Explosion, second}};
    EXPECT_EQ(die->GetSpecificRagdoll(DamageType::Explosion), burnt);
    EXPECT_EQ(die->GetSpecificRagdoll(DamageType::Bullet), torn);
    // The logged line joins the type asked for and the type of the entry being compared. Asking
    // for Bullet passes the Explosion entry first, which gives "BulletExplosion".
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "GetSpecificRagdoll :: BulletExplosion"));
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "Coming Here to Change ragdoll"));
    EXPECT_EQ(die->GetSpecificRagdoll(DamageType::Water), nullptr);
}
