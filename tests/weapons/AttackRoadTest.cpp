// One attack end to end in a small scene: the request, the attack state's behaviour, the weapon's
// cooldown, the shot from the hold point towards the crosshair's aim point, the damage with the
// weapon's type, and the kill that the registry counts and turns into experience.
#include <gtest/gtest.h>

#include <memory>

#include "economy/GameItem.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "player/LevelManager.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerManager.h"
#include "tests/platform/anim/AnimTestSupport.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/WeaponController.h"

using namespace platform;
using weapons_test::WeaponScene;

namespace {

// Idle -> Shoot while "RangedWeaponShoot" holds; the shoot state loops at "ShootSpeed" and carries
// the firing behaviour, as the character's arms layer does.
std::shared_ptr<AnimatorController> ShootingController() {
    using P = AnimatorControllerParameterType;
    using M = AnimatorConditionMode;
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {anim_test::Param("RangedWeaponShoot", P::Bool), anim_test::Param("ShootSpeed", P::Float)};
    c->parameters[1].defaultFloat = 1.0f;
    AnimatorControllerLayer layer;
    auto idle = anim_test::State("Idle", anim_test::Hold("idle", 0.0f));
    idle.transitions.push_back(anim_test::To("Shoot", {{M::If, "RangedWeaponShoot", 0.0f}}));
    auto shoot = anim_test::State("Shoot", anim_test::Hold("shoot", 0.0f, 1.0f, true));
    shoot.speedParameter = "ShootSpeed";
    shoot.behaviours.push_back(std::make_shared<ShootingAssistant>());
    shoot.transitions.push_back(anim_test::To("Idle", {{M::IfNot, "RangedWeaponShoot", 0.0f}}));
    layer.stateMachine.states = {idle, shoot};
    layer.stateMachine.defaultState = "Idle";
    c->layers.push_back(layer);
    return c;
}

class AttackRoad : public WeaponScene {
protected:
    void SetUp() override {
        WeaponScene::SetUp();
        weapons_test::FreshShopProfile();
        GameObject::Create("Info")->AddComponent<PlayerInfoManager>();
        GameObject::Create("Levels")->AddComponent<LevelManager>();
        player = Body<Player>("player", Vector3::zero(), Faction::Player);
        auto* bone = GameObject::Create("bone");
        bone->transform()->SetParent(player->transform(), false);
        animator = player->gameObject()->AddComponent<Animator>();
        animator->set_runtimeAnimatorController(ShootingController());
        controller = player->gameObject()->AddComponent<WeaponController>();
        for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional}) {
            WeaponSlot slot;
            slot.WeaponSlotType = t;
            controller->WeaponSet.Slots.push_back(slot);
        }
        auto* pm = GameObject::Create("Players")->AddComponent<PlayerManager>();
        pm->Player = player;
        pm->WeaponController = pm->DefaultWeaponController = controller;
        controller->Initialization();

        auto* cam = GameObject::Create("Camera");
        cam->transform()->set_position(Vector3(0.3f, 1.6f, -3.0f));
        aim->Camera = cam->AddComponent<Camera>();

        auto* tpl = GameObject::CreateTemplate("Pistol");
        auto* muzzle = GameObject::Create(RangedWeapon::MuzzleName);
        muzzle->transform()->SetParent(tpl->transform(), false);
        muzzle->transform()->set_localPosition(Vector3(0, 0, 0.3f));
        auto* gun = tpl->AddComponent<RangedWeapon>();
        gun->Type = WeaponTypes::Pistol;
        gun->Damage = 40.0f;
        gun->WeaponDamageType = DamageType::Bullet;
        gun->AttackDelay = 0.3f;
        gun->AmmoCartridgeCapacity = 12;
        gun->AmmoOutOfCartridgeCount = 24;
        auto* item = GameObject::Create("pistol item")->AddComponent<Game::Items::GameItemWeapon>();
        item->ID = 1008;
        item->Weapon = gun;
        controller->EquipWeapon(item, 2, false);
        pistol = dynamic_cast<RangedWeapon*>(controller->CurrentWeapon());
        // The gun sits in the right hand, 0.4 to the side of the body and a little low.
        pistol->transform()->set_localPosition(Vector3(0.4f, 0.8f, 0.2f));
    }

    // The part of the player step that turns a held fire button into a request and the animation flag.
    void HoldFire(float seconds) {
        const int steps = static_cast<int>(seconds / 0.02f + 0.5f);
        for (int i = 0; i < steps; ++i) {
            const bool shoot = pistol->GetRangedAttackState() == RangedAttackState::Shoot;
            if (shoot) controller->Attack();
            animator->SetBool("RangedWeaponShoot", shoot);
            Frame();
        }
    }

    Player* player = nullptr;
    Animator* animator = nullptr;
    WeaponController* controller = nullptr;
    RangedWeapon* pistol = nullptr;
};

TEST_F(AttackRoad, HeldFireShootsAtTheCooldownsPaceFromTheHoldPointUntilTheKillIsCounted) {
    std::vector<float> damages;
    HitEntity* enemy = Body("gangster", Vector3(0.3f, 0, 12), Faction::Gang, &damages);
    enemy->Health.Setup(100.0f, 100.0f);
    ASSERT_EQ(pistol->AmmoInCartridgeCount(), 12);
    std::vector<float> shotTimes;
    pistol->AfterAttackEvent.Add([&](Weapon*) { shotTimes.push_back(Time::time()); });

    HoldFire(0.7f);

    // The first shot follows the press at once; the 0.3 s cooldown paces the rest.
    ASSERT_GE(shotTimes.size(), 2u);
    EXPECT_LE(shotTimes[0], 0.05f);
    for (size_t i = 1; i < shotTimes.size(); ++i) {
        EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 0.3f - 1e-4f);
        EXPECT_LE(shotTimes[i] - shotTimes[i - 1], 0.37f);
    }
    EXPECT_EQ(pistol->AmmoInCartridgeCount(), 12 - static_cast<int>(shotTimes.size()));
    ASSERT_EQ(damages.size(), shotTimes.size());
    for (float d : damages) EXPECT_FLOAT_EQ(d, 40.0f);
    EXPECT_EQ(enemy->LastDamageType, DamageType::Bullet);
    EXPECT_EQ(enemy->LastHitOwner.get(), player);
    // The pellet left from the hold height beside the body and went towards the crosshair's aim point.
    EXPECT_NEAR(pistol->LastHitPosition.z, 11.5f, 1e-3f);
    Vector3 aimPoint = aim->Camera->transform()->position() +
                       aim->Camera->transform()->forward() * (11.5f - aim->Camera->transform()->position().z);
    EXPECT_NEAR(pistol->LastHitPosition.x, aimPoint.x, 0.05f);
    EXPECT_NEAR(pistol->LastHitPosition.y, aimPoint.y, 0.05f);
    EXPECT_GT(pistol->LastHitDirectionVector.y, 0.0f);  // the hold point is below the camera's line

    HoldFire(0.5f);
    EXPECT_TRUE(enemy->IsDead());
    EXPECT_TRUE(EntityManager::Instance().EntityWasKilled(enemy));
    EXPECT_EQ(PlayerInfoManager::Experience(), 100);
}

TEST_F(AttackRoad, WithoutARequestTheBehavioursCallIsRefusedAsUnsupported) {
    log.Clear();
    animator->SetBool("RangedWeaponShoot", true);
    Frame();
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Error, "Unsupported attack method!"));
    EXPECT_EQ(pistol->AmmoInCartridgeCount(), 12);
    EXPECT_FLOAT_EQ(animator->GetFloat("ShootSpeed"), 1.0f / 0.3f);
}

}  // namespace
