/*
 * Checks how StashManager switches its listed objects on and off by the sector they stood in at
 * scene start. The fixture places a tagged camera, then a SectorManager, then a StashManager; a
 * test lists objects and calls Frame, which sorts them by sector and releases the list. Moving the
 * camera and running on drives later switches, which Switchable records in the shared g_order. The
 * last test fills the list through UpdateObjects instead, without running a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ObjectRespawner.h"
#include "foundation/SectorManager.h"
#include "foundation/StashManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"

using platform::GameObject;
using platform::LogType;
using platform::Vector3;

namespace {

// Global because the components that write to it are made by AddComponent and get no arguments. It
// outlives each test, so SetUp empties it.
std::vector<std::string> g_order;

class Switchable : public platform::GameBehaviour {
public:
    void OnEnable() override { g_order.push_back("on " + gameObject()->name()); }
    void OnDisable() override { g_order.push_back("off " + gameObject()->name()); }
};

// Default grid at the origin (sectors of 100, 10 x 10); the camera starts in sector 55 near its east edge.
class StashTest : public testing_support::EngineTest {
protected:
    GameObject* camera = nullptr;
    StashManager* stash = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        g_order.clear();
        camera = GameObject::Create("Main Camera");
        camera->set_tag("MainCamera");
        camera->transform()->set_position({99, 0, 50});
        GameObject::Create("Sectors")->AddComponent<SectorManager>();
        stash = GameObject::Create("Stash")->AddComponent<StashManager>();
    }
    // Call this before the first Frame, since the list is released after start-up. The last digit
    // of a sector follows x and the first follows z: x 250, z 50 lies two sectors east of 55 and
    // gives 57, while -50, -50 gives 44.
    GameObject* Managed(const std::string& name, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        go->AddComponent<Switchable>();
        stash->ObjectsToManage.emplace_back(go);
        return go;
    }
};

TEST_F(StashTest, SceneStartSwitchesObjectsByTheirSector) {
    GameObject* here = Managed("in55", {50, 0, 50});
    // Sector 44 touches 55 at a corner, which is enough to stay active; 57 is two columns away and
    // is switched off.
    GameObject* near = Managed("in44", {-50, 0, -50});
    GameObject* far = Managed("in57", {250, 0, 50});
    GameObject* off = Managed("off", {5000, 0, 0});
    stash->ObjectsToManage.emplace_back(nullptr);  // missing entries are skipped
    Frame();
    EXPECT_TRUE(here->activeSelf());
    EXPECT_TRUE(near->activeSelf());
    EXPECT_FALSE(far->activeSelf());
    EXPECT_FALSE(off->activeSelf()) << "off the grid stays inactive while the viewer is on it";
    EXPECT_TRUE(log.Contains(LogType::Error, "Out of sector net for Position: (5000.00, 0.00, 0.00)"));
    EXPECT_TRUE(stash->ObjectsToManage.empty()) << "released after start-up";
    // Objects off the grid are kept under the key -1 instead of being dropped.
    ASSERT_NE(stash->ObjectsOfSector(-1), nullptr);
    EXPECT_EQ(stash->ObjectsOfSector(-1)->size(), 1u);
    EXPECT_EQ(stash->ObjectsOfSector(57)->size(), 1u);
}

TEST_F(StashTest, SectorChangeActivatesNewObjectsBeforeStashingOldOnes) {
    GameObject* west = Managed("in44", {-50, 0, -50});
    GameObject* east = Managed("in57", {250, 0, 50});
    Frame();
    // Drops what was recorded during set-up and the first frame, so only the sector change is
    // compared.
    g_order.clear();
    camera->transform()->set_position({101, 0, 50});  // into 56, slowly
    Run(2.0f);
    // From 56 the neighbouring columns are 5 to 7, so 57 comes into reach and 44 falls out of it.
    EXPECT_TRUE(east->activeSelf());
    EXPECT_FALSE(west->activeSelf());
    EXPECT_EQ(g_order, (std::vector<std::string>{"on in57", "off in44"}));
}

TEST_F(StashTest, ObjectsKeepTheirSectorAfterMoving) {
    GameObject* mover = Managed("in44", {-50, 0, -50});
    Frame();
    mover->transform()->set_position({250, 0, 50});  // now lies in 57, still listed under 44
    camera->transform()->set_position({101, 0, 50});
    Run(2.0f);
    // Had the sector been worked out again from the new position, 57 would be next to the camera's
    // 56 and the object would still be active.
    EXPECT_FALSE(mover->activeSelf());
}

TEST_F(StashTest, InstanceIsFoundInTheSceneWhenNotRegistered) {
    EXPECT_EQ(StashManager::Instance(), stash);
    engine().Reset();
    EXPECT_EQ(StashManager::Instance(), nullptr);
}

TEST_F(StashTest, EditorToolAppendsRespawnersAndKeepsListedEntries) {
    GameObject* listed = GameObject::Create("Listed");
    GameObject* dead = GameObject::Create("Dead");
    stash->ObjectsToManage = {listed, dead};
    // Leaves a dead entry in the list. UpdateObjects drops it, which is why three entries remain
    // and not four.
    platform::Object::DestroyImmediate(dead);
    GameObject* r1 = GameObject::Create("Respawner1");
    r1->AddComponent<ObjectRespawner>();
    GameObject* r2 = GameObject::Create("Respawner2");
    r2->SetActive(false);  // a stashed one still counts
    r2->AddComponent<ObjectRespawner>();
    listed->AddComponent<ObjectRespawner>();  // already listed: not added twice
    stash->RootCity = GameObject::Create("City");

    EXPECT_EQ(stash->UpdateObjects(), 2);
    ASSERT_EQ(stash->ObjectsToManage.size(), 3u);
    EXPECT_EQ(stash->ObjectsToManage[0].get(), listed);
    EXPECT_EQ(stash->ObjectsToManage[1].get(), r1);
    EXPECT_EQ(stash->ObjectsToManage[2].get(), r2);
    EXPECT_TRUE(log.Contains(LogType::Log, "Added 2/0 Managing objects found. \nManaging objects: 3"));

    log.Clear();
    // The helper works on the manager beside it on the same object. Both respawners are listed by
    // now, so a second pass adds none.
    EXPECT_EQ(stash->gameObject()->AddComponent<StashHelper>()->UpdateObjects(), 0);
    EXPECT_TRUE(log.Contains(LogType::Log, "Added 0/0 Managing objects found. \nManaging objects: 3"));
}

}  // namespace
