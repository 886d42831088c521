/*
 * Builds the scene that NPC tests start from and hands out NPCs as play does, through the pool.
 * SetUp makes the pool and the relations, then the camera and its grid, then the controller
 * templates and last the NPC template that links to them. Take draws a copy of that template, and
 * Status goes from the copy's root to its status. A change to npcTemplate must therefore come
 * before Take to show in a new copy. A derived fixture must call this SetUp before it uses a
 * member.
 */
#pragma once
// A small scene for NPC tests: a pool, the relations, a sector grid around a camera and an NPC
// template built in code (root with its links, status and phrases; a simple and a combat controller).
#include <string>

#include "foundation/PoolManager.h"
#include "foundation/SectorManager.h"
#include "npc/BaseNPC.h"
#include "npc/FactionsManager.h"
#include "npc/HumanoidStatusNPC.h"
#include "npc/SimpleHumanoidController.h"
#include "npc/SmartHumanoidController.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "tests/player/PlayerFixture.h"

namespace npc_test {

class NpcScene : public player_test::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        pool = platform::GameObject::Create("Pools")->AddComponent<PoolManager>();
        factions = MakeFactions();
        factions->NpcTable() = {Game::Factions::NpcRelations{Faction::Civilian, Faction::Police, Relations::Friendly},
                                Game::Factions::NpcRelations{Faction::Gang, Faction::Police, Relations::Hostile}};
        camera = platform::GameObject::Create("Main Camera");
        camera->set_tag("MainCamera");
        platform::GameObject* grid = platform::GameObject::Create("SectorManager");
        // The grid object is kept inactive while its manager is added, so the manager comes up at
        // the second SetActive, when the tagged camera is already in the scene.
        grid->SetActive(false);
        sectors = grid->AddComponent<SectorManager>();
        grid->SetActive(true);
        simple = platform::GameObject::CreateTemplate("SimpleController")->AddComponent<SimpleHumanoidController>();
        smart = platform::GameObject::CreateTemplate("SmartController")->AddComponent<SmartHumanoidController>();
        npcTemplate = MakeTemplate("Civilian", Faction::Civilian);
    }

    // Status before the root on the template: the pool initialises in component order.
    platform::GameObject* MakeTemplate(const std::string& name, Faction faction, bool rootFirst = false) {
        // rootFirst swaps the order of the root and the status, for tests of that order. The two
        // refer to each other, so the links are set once both exist.
        platform::GameObject* t = platform::GameObject::CreateTemplate(name);
        t->AddComponent<platform::CapsuleCollider>();
        HumanoidNPC* npc = nullptr;
        if (rootFirst) npc = t->AddComponent<HumanoidNPC>();
        auto* status = t->AddComponent<HumanoidStatusNPC>();
        status->Faction = faction;
        status->Health.Setup(100.0f, 100.0f);
        if (!rootFirst) npc = t->AddComponent<HumanoidNPC>();
        npc->StatusNpc = status;
        status->BaseNPC = npc;
        npc->SpecificNpcLinks = t->AddComponent<SpecificNPCLinks>();
        npc->NPCPhrases = t->AddComponent<TalkingObject>();
        // Pedestrian has no entry here; asking an NPC from this template for that type throws.
        npc->Controllers = {{BaseNPC::NPCControllerType::Simple, simple}, {BaseNPC::NPCControllerType::Smart, smart}};
        return t;
    }

    // Without a template the Civilian one is used, and without a position the copy stands at the
    // origin.
    HumanoidNPC* Take(const platform::Vector3& at = {}, platform::GameObject* templ = nullptr) {
        platform::GameObject* go = pool->GetFromPool(templ ? templ : npcTemplate, at, platform::Quaternion::identity());
        return go->GetComponent<HumanoidNPC>();
    }
    static HumanoidStatusNPC* Status(BaseNPC* npc) { return npc->GetComponent<HumanoidStatusNPC>(); }

    // These are null until SetUp has run. simple and smart point into the templates; an NPC's own
    // instance comes from CurrentController().
    PoolManager* pool = nullptr;
    Game::Factions::FactionsManager* factions = nullptr;
    SectorManager* sectors = nullptr;
    platform::GameObject* camera = nullptr;
    SimpleHumanoidController* simple = nullptr;
    SmartHumanoidController* smart = nullptr;
    platform::GameObject* npcTemplate = nullptr;
};

}  // namespace npc_test
