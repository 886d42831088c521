// The powers that hurt (flame, laser beam, thrown balloons, nets and bubbles) in a small scene,
// stepped by hand: what they hit, with which damage, and the alarm and crime each hit raises.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/PoolManager.h"
#include "npc/BaseStatusNPC.h"
#include "npc/FactionsManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/TestSupport.h"
#include "weapons/EGA_Laser.h"
#include "weapons/FlameController.h"
#include "weapons/LaserTracer.h"
#include "weapons/ThrowControllers.h"

using Game::Factions::NpcRelations;
using platform::GameObject;
using platform::Vector3;

namespace {

// A person who remembers each hit and each alarm.
class Person : public BaseStatusNPC {
public:
    // Keeps only the type, owner and amount of a hit. The two vectors and the last float of OnHit
    // are dropped, so no test here can check where a blow landed.
    struct Hit {
        DamageType type;
        HitEntity* owner;
        float damage;
    };
    std::vector<Hit> hits;
    std::vector<HitEntity*> alarms;
    // Only records. The base version is not called, so nothing it would do happens to a Person,
    // and one can take ten hits in a row with an entry for each.
    void OnHit(DamageType type, HitEntity* owner, float damage, const Vector3&, const Vector3&, float) override {
        hits.push_back({type, owner, damage});
    }
    void OnStatusAlarm(HitEntity* disturber) override { alarms.push_back(disturber); }
};

class PowerWeaponsTest : public testing_support::EngineTest {
protected:
    // The order matters: the engine comes up first, the settings store opens before components are
    // created, and the entity manager, a singleton that outlives a single test, is emptied before
    // the new player is registered in it.
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        EntityManager::Instance().Clear();
        platform::Tags::Add("Player");
        factions = GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
        // The whole relations table is this one pair, so every change in the police value comes
        // through a civilian being hurt. Each test gets a new manager, and the checks count down
        // from zero.
        factions->NpcTable() = {NpcRelations{Faction::Civilian, Faction::Police, Relations::Friendly}};
        auto* pm = GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
        GameObject* body = GameObject::Create("Hero");
        body->set_tag("Player");
        // Two units behind the origin, where the flames and lasers start. They reach forward along
        // +z, so the hero is not in their way.
        body->transform()->set_position(Vector3(0, 0, -2));
        player = body->AddComponent<Player>();
        player->Faction = Faction::Player;
        pm->Player = player;
        EntityManager::Instance().RegisterPlayer(player);
    }
    // Empties the manager first, while the objects registered in it still exist, and only then
    // lets the engine base tear the scene down.
    void TearDown() override {
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    // A civilian standing with its collider at `at`, on `layer`.
    Person* PersonAt(const Vector3& at, int layer = 13, bool coward = false) {
        GameObject* go = GameObject::Create("Person");
        go->set_layer(layer);
        go->transform()->set_position(at);
        go->AddComponent<platform::BoxCollider>();
        auto* p = go->AddComponent<Person>();
        p->Faction = Faction::Civilian;
        if (coward) p->SmartActionType = BaseStatusNPC::SmartActionType::Coward;
        p->Initialization(true);
        return p;
    }

    Game::Factions::FactionsManager* factions = nullptr;
    Player* player = nullptr;
};

TEST_F(PowerWeaponsTest, TheFlameHitsTwoEntitiesInTurnOncePerFrameAndAlarmsNpcsWithinTwentyUnits) {
    GameObject* go = GameObject::Create("Flame");
    go->transform()->set_position(Vector3(0, 0, 0));
    auto* flame = go->AddComponent<FlameController>();
    // Long enough for both people in the path at 4 and 8 units, so the second is missed because
    // the first shields it and not because it is out of reach.
    flame->MaxLength = 10.0f;
    flame->Damage = 3.0f;
    flame->player = player;
    Person* first = PersonAt(Vector3(0, 0, 4));
    Person* second = PersonAt(Vector3(0, 0, 8));
    // The two witnesses stand off the flame's line. Seen from the flame they are about 15.5 and
    // 30.3 units away, seen from the victim 15 and 30, so a radius of 20 separates them from
    // either centre.
    Person* nearBy = PersonAt(Vector3(15, 0, 4), 0, true);
    Person* farAway = PersonAt(Vector3(30, 0, 4), 0, true);
    // Ten frames on the first: ten hits, whatever the frame time.
    for (int i = 0; i < 10; ++i) Frame(i % 2 ? 0.01f : 0.03f);
    // The frames alternate between 0.03 and 0.01 s, 0.2 s in all. A count of ten, each hit with
    // the full 3.0, shows that neither the number of hits nor their damage is scaled by frame
    // time.
    ASSERT_EQ(first->hits.size(), 10u);
    for (const Person::Hit& h : first->hits) {
        EXPECT_EQ(h.type, DamageType::Energy);
        EXPECT_EQ(h.owner, player);
        EXPECT_EQ(h.damage, 3.0f);
    }
    EXPECT_TRUE(second->hits.empty());  // behind the first
    // The alarm reaches the coward 15 units away, not the one 30 away.
    ASSERT_FALSE(nearBy->alarms.empty());
    // Only the first alarm is compared; how many times the coward is alarmed is left open.
    EXPECT_EQ(nearBy->alarms.front(), player);
    EXPECT_TRUE(farAway->alarms.empty());
    // A civilian is a friend of the police: the first hit is a crime, the others are not.
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), -1.0f);
    // Five units to the side clears the path, so the same flame now reaches the person at 8 units
    // without being moved or restarted.
    first->transform()->set_position(Vector3(5, 0, 4));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(first->hits.size(), 10u);
    EXPECT_EQ(second->hits.size(), 5u);
    // Five more hits cost just one more point: the crime counts once for each new victim in turn,
    // not once for each frame.
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), -2.0f);
}

TEST_F(PowerWeaponsTest, AFlameOnAnEnemyForOneSecondAtSixtyFramesDealsSixtyTimesItsDamage) {
    auto* flame = GameObject::Create("Flame")->AddComponent<FlameController>();
    flame->Damage = 2.0f;
    Person* p = PersonAt(Vector3(0, 0, 3));
    // Sixty frames with 2.0 damage each make 120. The tolerance of 2.0 below is one hit, which
    // allows for a frame more or less when the steps are added up to one second.
    Run(1.0f, 1.0f / 60.0f);
    float total = 0.0f;
    for (const Person::Hit& h : p->hits) total += h.damage;
    EXPECT_NEAR(total, 120.0f, 2.0f);
    // Without a designer link the flame acts for the scene's player.
    ASSERT_FALSE(p->hits.empty());
    EXPECT_EQ(p->hits.front().owner, player);
}

TEST_F(PowerWeaponsTest, TheLaserBeamEndsAtWhatItHitsOrRunsItsFullLength) {
    GameObject* go = GameObject::Create("Laser");
    auto* line = go->AddComponent<platform::LineRenderer>();
    // The beam writes its texture tiling to this material, and the checks further down read it
    // back from there.
    line->set_sharedMaterial(std::make_shared<platform::Material>());
    // Starts switched off so that the first check proves the laser itself turns the line on.
    line->set_enabled(false);
    GameObject* spark = GameObject::Create("HitEffect");
    auto* laser = go->AddComponent<EGA_Laser>();
    laser->HitEffect = spark;
    laser->HitOffset = 0.5f;
    laser->MaxLength = 50.0f;
    laser->MainTextureLength = 2.0f;
    laser->Damage = 4.0f;
    Person* p = PersonAt(Vector3(0, 0, 10));
    Frame();
    EXPECT_TRUE(line->enabled());  // visible from its first updated frame
    ASSERT_EQ(line->positionCount(), 2);
    // The person's box is one unit deep, so its near face is at 10 - 0.5 = 9.5, where the beam
    // must end. HitOffset then pulls the spark back another 0.5 to 9.0, in front of the surface.
    EXPECT_LT(Vector3::Distance(line->GetPosition(1), Vector3(0, 0, 9.5f)), 1e-3f);
    EXPECT_LT(Vector3::Distance(spark->transform()->position(), Vector3(0, 0, 9.0f)), 1e-3f);
    // Beam length times MainTextureLength: 9.5 * 2 = 19. With nothing in the way it becomes 50 * 2
    // = 100.
    EXPECT_NEAR(laser->Length.x, 19.0f, 1e-3f);
    ASSERT_EQ(p->hits.size(), 1u);
    EXPECT_EQ(p->hits.front().type, DamageType::Energy);
    EXPECT_EQ(p->hits.front().damage, 4.0f);
    // An inactive object takes its collider out of the scene, which leaves the beam free to run to
    // MaxLength.
    p->gameObject()->SetActive(false);
    Frame();
    EXPECT_LT(Vector3::Distance(line->GetPosition(1), Vector3(0, 0, 50)), 1e-3f);
    EXPECT_NEAR(laser->Length.x, 100.0f, 1e-3f);
    // The tiling follows the length a frame later: each frame first sets the last frame's.
    EXPECT_NEAR(line->sharedMaterial()->GetTextureScale("_MainTex").x, 19.0f, 1e-3f);
    Frame();
    EXPECT_NEAR(line->sharedMaterial()->GetTextureScale("_MainTex").x, 100.0f, 1e-3f);
    // The line is checked after one more frame, which must not switch it back on as the first
    // frame did.
    laser->DisablePrepare();
    Frame();
    EXPECT_FALSE(line->enabled());
}

TEST_F(PowerWeaponsTest, AThrownPowerStopsOnlyAtItsLayersAndSparesThePlayer) {
    // Destroyed and hit are separate answers because they can differ: the player's own body uses
    // up the power but takes no damage.
    struct Case {
        const char* name;
        int layer;
        bool isPlayer;
        bool destroyed, hit;
    };
    const std::vector<Case> cases = {
        {"a person on the character layer", 13, false, true, true},
        {"a person on the terrain layer", 8, false, true, true},
        {"a wall on the default layer", 0, false, false, false},
        {"the player's own body", 13, true, true, false},
    };
    struct Power {
        const char* name;
        DamageType type;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each adds its own controller and returns it as the shared base.
        Game::Weapons::ThrownPower* (*make)(GameObject*);
    };
    const std::vector<Power> powers = {
        {"balloon", DamageType::Ballon, [](GameObject* g) -> Game::Weapons::ThrownPower* { return g->AddComponent<BallonThrowController>(); }},
        {"net", DamageType::Net, [](GameObject* g) -> Game::Weapons::ThrownPower* { return g->AddComponent<Game::Weapons::NetThrowController>(); }},
        {"bubble", DamageType::Bubble, [](GameObject* g) -> Game::Weapons::ThrownPower* { return g->AddComponent<BubbleThrowController>(); }},
    };
    for (const Power& power : powers) {
        for (const Case& c : cases) {
            GameObject* thrown = GameObject::Create(power.name);
            thrown->transform()->set_position(Vector3(0, 0, 20));
            auto* rb = thrown->AddComponent<platform::Rigidbody>();
            // Kinematic, so the power neither falls nor gets pushed and stays at its spot; the
            // outcome then depends only on the layer and the tag.
            rb->set_isKinematic(true);
            auto* trigger = thrown->AddComponent<platform::SphereCollider>();
            trigger->set_isTrigger(true);
            // A Ref turns false once its object is destroyed. The check below relies on that; a
            // raw pointer would dangle in the cases where the power destroys itself.
            platform::Ref<Game::Weapons::ThrownPower> controller = power.make(thrown);
            controller->Damage = 7.0f;
            // The box reaches from 20.0 to 21.0, so it already overlaps the sphere centred at 20
            // and no flight is needed for them to meet.
            Person* other = PersonAt(Vector3(0, 0, 20.5f), c.layer);
            // This is still a Person and not the registered player, so the case shows that the tag
            // alone is enough to be spared.
            if (c.isPlayer) other->gameObject()->set_tag("Player");
            Run(0.1f);
            EXPECT_EQ(!controller, c.destroyed) << power.name << ": " << c.name;
            // Must be an ASSERT: the checks below call front(), which is undefined on an empty
            // vector.
            ASSERT_EQ(other->hits.size(), c.hit ? 1u : 0u) << power.name << ": " << c.name;
            if (c.hit) {
                EXPECT_EQ(other->hits.front().type, power.type) << power.name << ": " << c.name;
                EXPECT_EQ(other->hits.front().damage, 7.0f) << power.name << ": " << c.name;
                EXPECT_EQ(other->hits.front().owner, player) << power.name << ": " << c.name;
            }
            if (controller) platform::Object::Destroy(thrown);
            platform::Object::Destroy(other->gameObject());
            // Lets the destructions finish before the next case puts new bodies in the same place.
            Frame();
        }
    }
}

TEST_F(PowerWeaponsTest, ALaserGunShotThatMetNothingDrawsAHundredUnitJitteredLineThatVanishes) {
    GameObject::Create("Pools")->AddComponent<PoolManager>();
    GameObject* linePrefab = GameObject::CreateTemplate("LaserLine");
    linePrefab->AddComponent<platform::LineRenderer>();
    GameObject* gun = GameObject::Create("LaserGun");
    GameObject* muzzle = GameObject::Create("Muzzle");
    muzzle->transform()->SetParent(gun->transform(), false);
    auto* weapon = gun->AddComponent<RangedWeapon>();
    weapon->Muzzle = muzzle->transform();
    auto* tracer = gun->AddComponent<LaserTracer>();
    tracer->LaserPrefab = linePrefab;
    // The tracer gets a frame to start up before the event is raised. The event is then invoked by
    // hand, so no real attack or ray is involved.
    Frame();
    // Length 3 on purpose: the line must still end at 100, so the tracer uses only the direction.
    // A zero hit position stands for a shot that met nothing.
    weapon->LastHitDirectionVector = Vector3(0, 0, 3);
    weapon->LastHitPosition = Vector3::zero();
    weapon->AfterAttackEvent.Invoke(weapon);
    platform::LineRenderer* line = tracer->currentLaser.get();
    ASSERT_NE(line, nullptr);
    // Points at 0, 5, ..., 95, then the end at 100.
    ASSERT_EQ(line->positionCount(), 21);
    EXPECT_EQ(line->GetPosition(0), Vector3::zero());
    EXPECT_LT(Vector3::Distance(line->GetPosition(20), Vector3(0, 0, 100)), 1e-3f);
    // Only the inner points are jittered, by at most 0.2 sideways and not along the shot; the
    // first and last are checked as exact above. The small extra term absorbs float rounding.
    for (int k = 1; k < 20; ++k) {
        const Vector3 p = line->GetPosition(k);
        EXPECT_NEAR(p.z, 5.0f * k, 1e-3f);
        EXPECT_LE(std::abs(p.x), 0.2f + 1e-5f);
        EXPECT_LE(std::abs(p.y), 0.2f + 1e-5f);
    }
    // A shot that hit something 12 units away ends there.
    weapon->LastHitPosition = Vector3(0, 0, 12);
    weapon->AfterAttackEvent.Invoke(weapon);
    // Points at 0, 5 and 10, then the end at 12, make four. They appear on the line fetched
    // before, so the second shot redraws it instead of taking another.
    ASSERT_EQ(line->positionCount(), 4);
    EXPECT_LT(Vector3::Distance(line->GetPosition(3), Vector3(0, 0, 12)), 1e-3f);
    // Brackets the fade: all four points are still there 0.3 s after the second shot, and none are
    // left at 0.6 s.
    Run(0.3f);
    EXPECT_EQ(line->positionCount(), 4);
    Run(0.3f);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(PowerWeaponsTest, EachPowerTemplateCopyHurtsAPersonAheadWithItsOwnDamage) {
    struct Case {
        const char* name;
        DamageType type;
    };
    const std::vector<Case> cases = {{"LaserBeam", DamageType::Energy},  {"FlameBreath", DamageType::Energy},
                                     {"NetThrow", DamageType::Net},      {"BalloonThrow", DamageType::Ballon},
                                     {"BubbleThrow", DamageType::Bubble}};
    for (const Case& c : cases) {
        // Drops what earlier cases loaded, so each template is found and built afresh.
        platform::Resources::Clear();
        std::vector<platform::SceneProblem> problems;
        GameObject* tpl = platform::SceneFile::FindTemplate(std::string("Powers/") + c.name, &problems);
        // Each loading problem is reported without stopping, so one run lists them all before the
        // null check ends the test.
        for (const auto& p : problems) ADD_FAILURE() << c.name << ": " << p.Text();
        ASSERT_NE(tpl, nullptr) << c.name;
        Person* p = PersonAt(Vector3(0, 0, 4));
        // Held as a Ref because a thrown power can destroy itself on its hit, while a beam or
        // flame stays and must be removed below.
        platform::Ref<GameObject> copy = platform::Instantiate(tpl, Vector3::zero(), platform::Quaternion::identity());
        // Long enough for the thrown powers to cross the gap to the person; the beam and the flame
        // need only a frame or so.
        Run(1.5f);
        ASSERT_FALSE(p->hits.empty()) << c.name;
        EXPECT_EQ(p->hits.front().type, c.type) << c.name;
        EXPECT_EQ(p->hits.front().owner, player) << c.name;
        if (copy) platform::Object::Destroy(copy.get());
        platform::Object::Destroy(p->gameObject());
        Frame();
    }
}

}  // namespace
