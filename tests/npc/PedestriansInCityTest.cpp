// Pedestrians in the generated city: the traffic spawns them on the sidewalk graph around the hero
// and they walk the pavements from point to point.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/PoolManager.h"
#include "npc/BaseNPC.h"
#include "npc/PedestrianHumanoidController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/PlayerFixture.h"

using namespace platform;

namespace {

class PedestriansInCityTest : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testing_support::LoadGamePlay());
        Run(1.5f);
        pool = PoolManager::InstanceOrNull();
        ASSERT_NE(pool, nullptr);
    }
    std::vector<BaseNPC*> Walkers() const {
        std::vector<BaseNPC*> all(512, nullptr);
        all.resize(static_cast<size_t>(pool->GetItemInUse(all)));
        std::erase_if(all, [](BaseNPC* n) { return n->CurrentControllerType() != BaseNPC::NPCControllerType::Pedestrian; });
        return all;
    }
    PoolManager* pool = nullptr;
};

TEST_F(PedestriansInCityTest, PedestriansWalkTheirBlockOfPavement) {
    Run(6.0f);
    std::vector<BaseNPC*> walkers = Walkers();
    ASSERT_GE(walkers.size(), 5u) << "the traffic spawns pedestrians on the sidewalks around the hero";
    std::map<BaseNPC*, Vector3> start;
    std::map<BaseNPC*, float> walked;
    for (BaseNPC* w : walkers) start[w] = w->transform()->position();
    std::map<BaseNPC*, Vector3> last = start;
    for (int i = 0; i < 40; ++i) {
        Run(0.5f);
        for (BaseNPC* w : walkers) {
            if (!w->gameObject()->activeSelf() || w->CurrentControllerType() != BaseNPC::NPCControllerType::Pedestrian) continue;
            walked[w] += Vector3::Distance(w->transform()->position(), last[w]);
            last[w] = w->transform()->position();
            EXPECT_NEAR(w->transform()->position().y, 0.16f, 0.35f) << w->gameObject()->name() << " on the pavement";
        }
    }
    int longWalks = 0;
    for (auto& [w, d] : walked) longWalks += d > 15.0f ? 1 : 0;
    EXPECT_GE(longWalks, 3) << "they walk on from point to point";
    // Pavements only: a walker is never in the middle of a road.
    for (BaseNPC* w : walkers) {
        auto* c = dynamic_cast<PedestrianHumanoidController*>(w->CurrentController());
        if (!c) continue;
        EXPECT_NE(c->CurrentFromPoint(), nullptr);
        EXPECT_GE(c->CurrentLine(), 1);
    }
}

}  // namespace

namespace {

TEST_F(PedestriansInCityTest, RidersRideTheirPropsAlongThePavement) {
    for (const char* name : {"SkateboardRider", "HoverboardRider", "GyroRider", "SmallBicycleRider"}) {
        SCOPED_TRACE(name);
        Player* hero = PlayerInteractionsManager::Player();
        GameObject* t = platform::SceneFile::FindTemplate(std::string("NPC/") + name);
        ASSERT_NE(t, nullptr);
        GameObject* go = pool->GetFromPool(t, hero->transform()->position() + Vector3(0, 0.1f, 3), platform::Quaternion::identity());
        auto* npc = go->GetComponent<BaseNPC>();
        BaseControllerNPC* c = nullptr;
        npc->ChangeController(BaseNPC::NPCControllerType::Pedestrian, c);
        auto* rider = dynamic_cast<PedestrianHumanoidController*>(c);
        ASSERT_NE(rider, nullptr);
        ASSERT_NE(rider->behvObject.get(), nullptr);
        EXPECT_TRUE(rider->behvObject->activeInHierarchy()) << "the prop is shown under the rider";
        EXPECT_NE(rider->CurrentFromPoint(), nullptr);
        const Vector3 start = go->transform()->position();
        Run(3.0f);
        EXPECT_GT(Vector3::Distance(go->transform()->position(), start), 3.0f) << "it rides on";
        EXPECT_NEAR(go->transform()->position().y, 0.3f, 0.45f) << "on the pavement";
        pool->ReturnToPool(go);
    }
}

}  // namespace
