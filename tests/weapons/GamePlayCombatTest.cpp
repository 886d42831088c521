// The hero fights in the generated gameplay scene, driven by desktop key and mouse events through the
// engine's frames: the arsenal in the scene arms it, the choice panel switches weapons, the mouse
// button fires guns (reloading when the cartridge runs dry), swings the fists and launches rockets.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "player/ShootinIKHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cstdint>
#include <vector>

#include "tests/CityTest.h"
#include "tests/GamePlaySupport.h"
#include "app/GameScenes.h"
#include "camera/CameraManager.h"
#include "camera/CursorLocking.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "frontend/ChooseWeaponPanel.h"
#include "platform/input/Input.h"
#include "platform/math/Maths.h"
#include "platform/core/Application.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "tests/TestSupport.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/ComboManager.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/DefaultArsenal.h"
#include "weapons/Explosion.h"
#include "weapons/HitEffects.h"
#include "weapons/WeaponManager.h"
#include "weapons/Projectile.h"
#include "weapons/RangedWeapon.h"
#include "weapons/UIWeaponHelper.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponPanelLayout.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/TankGunController.h"
#include "foundation/PoolManager.h"

using namespace platform;

namespace {

class GamePlayCombat : public testing_support::CityTest {
protected:
    void SetUp() override {
        CityTest::SetUp();
        if (HasFatalFailure()) return;
        // A walker crossing the line of fire would take the shot meant for the target.
        testing_support::ClearPedestrians();
        ASSERT_EQ(SceneManager::GetActiveScene().name(), "GamePlay");
        PlayerManager* pm = PlayerManager::Instance();
        ASSERT_NE(pm, nullptr);
        wc = pm->WeaponController.get();
        ASSERT_NE(wc, nullptr);
        player = pm->Player.get();
        ASSERT_NE(player, nullptr);
    }
    // A body on the "Character" layer `distance` along the camera's view, under the crosshair.
    HitEntity* TargetInView(float distance) {
        CameraManager* cm = CameraManager::Instance();
        EXPECT_TRUE(cm && cm->ViewCamera);
        if (!cm || !cm->ViewCamera) return nullptr;
        Transform* cam = cm->ViewCamera->transform();
        return testing_support::GangTarget(cam->position() + cam->forward() * distance, Vector3(2.0f, 2.0f, 2.0f), 10000.0f);
    }
    void Fire(float seconds) {
        InputEvents::MouseButtonDown(0);
        Run(seconds);
        InputEvents::MouseButtonUp(0);
        Frame();
    }
    std::string Current() const { return wc->CurrentWeapon() ? wc->CurrentWeapon()->Name : ""; }

    WeaponController* wc = nullptr;
    Player* player = nullptr;
};

TEST_F(GamePlayCombat, TheScenesArsenalArmsTheHeroWithTheFistsInHand) {
    ASSERT_NE(GameObject::Find("DefaultArsenal"), nullptr) << "the arsenal is scene data";
    EXPECT_EQ(Current(), "Fists");
    const char* expected[] = {"Fists", "Knife", "Pistol", "Rifle", "Launcher", "EnergyGun"};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Weapon* w = wc->WeaponSet.Slots[i].WeaponInstance.get();
        ASSERT_NE(w, nullptr) << "slot " << i;
        EXPECT_EQ(w->Name, expected[i]);
    }
    // The HUD shows the weapon in hand and its ammunition count only for guns.
    ASSERT_NE(wc->WeaponImage.get(), nullptr);
    EXPECT_EQ(wc->WeaponImage->sprite(), wc->CurrentWeapon()->image);
    EXPECT_NE(wc->CurrentWeapon()->image, nullptr);
}

TEST_F(GamePlayCombat, ThePanelShowsEachSlotAndItsNumberKeyTakesThatWeapon) {
    GameObject* panel = GameObject::Find(std::string("UI/Canvas/Game/") + WeaponPanelLayout::PanelName);
    EXPECT_EQ(panel, nullptr) << "hidden until asked for";
    Tap(KeyCode::Tab);
    panel = GameObject::Find(std::string("UI/Canvas/Game/") + WeaponPanelLayout::PanelName);
    ASSERT_NE(panel, nullptr) << "Tab opens it";
    EXPECT_EQ(Time::timeScale(), 0.0f) << "and the game waits";
    std::vector<UIWeaponHelper*> slots;
    panel->GetComponentsInChildren(slots);
    ASSERT_EQ(slots.size(), 6u);
    for (UIWeaponHelper* s : slots) {
        const Weapon* w = wc->WeaponSet.WeaponInSlot(s->RelatedSlotIndex);
        EXPECT_EQ(s->Button->interactable(), w != nullptr) << "slot " << s->RelatedSlotIndex;
        EXPECT_EQ(s->WaterMark->activeSelf(), w == nullptr) << "slot " << s->RelatedSlotIndex;
        EXPECT_EQ(s->WeaponIcon->sprite(), w ? w->image : s->EmptySlotIcon) << "slot " << s->RelatedSlotIndex;
        EXPECT_FALSE(s->AdTxt->gameObject()->activeSelf()) << "no slot is locked";
    }
    Tap(KeyCode::Alpha3);
    EXPECT_EQ(Current(), "Pistol");
    EXPECT_FALSE(panel->activeSelf()) << "choosing closes the panel";
    EXPECT_EQ(Time::timeScale(), 1.0f) << "and the game goes on";
    EXPECT_EQ(wc->WeaponImage->sprite(), wc->CurrentWeapon()->image);
    Choose(3);
    EXPECT_EQ(Current(), "Rifle");
}

TEST_F(GamePlayCombat, TheMouseButtonFiresTheRifleIntoATargetAndAnEmptyCartridgeReloads) {
    Choose(3);
    ASSERT_EQ(Current(), "Rifle");
    auto* rifle = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(rifle, nullptr);
    HitEntity* target = TargetInView(14.0f);
    ASSERT_NE(target, nullptr);
    const int full = rifle->AmmoInCartridgeCount();
    Fire(0.6f);
    EXPECT_LT(rifle->AmmoInCartridgeCount(), full) << "shots left the rifle";
    EXPECT_LT(target->Health.Current, 10000.0f) << "and hit the target in front";
    const float afterShots = target->Health.Current;
    // A dry cartridge is refilled from the shared reserve while the button stays held.
    rifle->set_AmmoInCartridgeCount(0);
    Fire(4.0f);
    EXPECT_GT(rifle->AmmoInCartridgeCount(), 0);
    EXPECT_LT(target->Health.Current, afterShots) << "firing goes on after the reload";
}

TEST_F(GamePlayCombat, TheEnergyGunFiresOnTheHerosStamina) {
    Choose(5);
    ASSERT_EQ(Current(), "EnergyGun");
    HitEntity* target = TargetInView(14.0f);
    ASSERT_NE(target, nullptr);
    const float stamina = player->stats.stamina.Current;
    Fire(0.6f);
    EXPECT_LT(player->stats.stamina.Current, stamina) << "each shot costs stamina";
    EXPECT_LT(target->Health.Current, 10000.0f) << "and the beam hit the target in front";
    ASSERT_NE(wc->AmmoText.get(), nullptr);
    EXPECT_EQ(wc->AmmoText->text(), wc->CurrentWeapon() ? static_cast<RangedWeapon*>(wc->CurrentWeapon())->AmmoCountText() : "");
}

// Kills in a row show on the HUD's combo meter, counted under the weapon in hand, and a power's
// kill counts under its own name.
TEST_F(GamePlayCombat, KillsInARowShowTheComboMeter) {
    ComboManager* combos = ComboManager::Instance();
    ASSERT_NE(combos, nullptr) << "the HUD carries the combo counter";
    ASSERT_TRUE(combos->ComboPanel && combos->ComboMeterText);
    EXPECT_FALSE(combos->ComboPanel->activeSelf());
    Choose(3);
    ASSERT_EQ(Current(), "Rifle");
    const auto rifle = wc->CurrentWeapon()->WeaponNameInList;
    ASSERT_NE(rifle, Game::Shop::WeaponNameList::None);
    for (int i = 0; i < 3; ++i) {
        HitEntity* target = TargetInView(14.0f);
        ASSERT_NE(target, nullptr);
        target->Health.Setup(1.0f, 1.0f);
        Fire(0.3f);
        ASSERT_TRUE(target->IsDead()) << "kill " << i;
        Object::Destroy(target->gameObject());
        Frame();
    }
    EXPECT_EQ(combos->OverallComboInfo().ComboMultiplier, 3);
    EXPECT_EQ(combos->WeaponComboInfo().WeaponNameInList, rifle);
    EXPECT_TRUE(combos->ComboPanel->activeSelf());
    EXPECT_EQ(combos->ComboMeterText->text(), "X3 COMBO with " + ComboManager::WeaponName(rifle));
    HitEntity* kicked = TargetInView(14.0f);
    kicked->KilledByAbillity = Game::Shop::WeaponNameList::SuperKick;
    kicked->Health.Setup(1.0f, 1.0f);
    Fire(0.3f);
    EXPECT_EQ(combos->WeaponComboInfo().WeaponNameInList, Game::Shop::WeaponNameList::SuperKick);
    EXPECT_EQ(combos->WeaponComboInfo().ComboMultiplier, 1);
    EXPECT_EQ(combos->OverallComboInfo().ComboMultiplier, 4);
}

// A kill made from the tank's seat is its cannon's: the combo meter names the cannon's weapon
// identity, not the hand weapon (the fists) put away while the hero drives.
TEST_F(GamePlayCombat, AKillWithTheTanksCannonIsNamedForTheCannonNotTheFists) {
    ComboManager* combos = ComboManager::Instance();
    ASSERT_NE(combos, nullptr);
    ASSERT_EQ(Current(), "Fists");
    PlayerInteractionsManager* seats = PlayerInteractionsManager::Instance();
    ASSERT_NE(seats, nullptr);
    GameObject* go = PoolManager::Instance()->GetFromPool(SceneFile::FindTemplate("Tank"), Vector3(-3.0f, 0.5f, 30.0f), Quaternion::identity());
    ASSERT_NE(go, nullptr);
    auto* tank = go->GetComponent<Game::Vehicle::DrivableTank>();
    ASSERT_NE(tank, nullptr);
    Run(0.5f);
    seats->LastDrivableVehicle = tank;
    seats->InstantEnterVehicle(tank, false);
    Run(1.0f);
    ASSERT_TRUE(seats->inVehicle);
    auto* gun = tank->gunControll ? tank->gunControll->GetComponent<Game::Vehicle::TankGunController>() : nullptr;
    ASSERT_TRUE(gun && gun->tankWeapon);
    RangedWeapon* cannon = gun->tankWeapon.get();
    ASSERT_NE(cannon->WeaponNameInList, Game::Shop::WeaponNameList::None) << "the cannon has a weapon identity";
    // A target 12 m down the barrel; the shell's blast kills it.
    const Vector3 muzzle = cannon->transform()->position();
    const Vector3 ahead = Vector3(cannon->transform()->forward().x, 0.0f, cannon->transform()->forward().z).normalized();
    HitEntity* victim = testing_support::GangTarget(muzzle + ahead * 12.0f, Vector3(2.0f, 2.0f, 2.0f), 1.0f);
    cannon->Attack(player, ahead);
    for (int i = 0; i < 150 && !victim->IsDead(); ++i) Frame();
    ASSERT_TRUE(victim->IsDead()) << "the shell kills the target";
    EXPECT_EQ(combos->OverallComboInfo().WeaponNameInList, cannon->WeaponNameInList);
    EXPECT_EQ(combos->ComboMeterText->text(), "X1 COMBO with " + ComboManager::WeaponName(cannon->WeaponNameInList));
    seats->InstantExitVehicle(false);
}

// The right mouse button aims a gun (the body turns into its aim state); with the fists it does not.
TEST_F(GamePlayCombat, TheRightMouseButtonAimsAGunButNotTheFists) {
    struct Case {
        int slot;
        Player::MoveState state;
    };
    for (const Case c : {Case{0, Player::MoveState::Default}, Case{3, Player::MoveState::Aim}}) {
        if (c.slot == 0) wc->ActivateFists();
        else Choose(c.slot);
        InputEvents::MouseButtonDown(1);
        Run(0.3f);
        EXPECT_EQ(player->state, c.state) << "slot " << c.slot;
        EXPECT_EQ(player->attackState.Aim, c.state == Player::MoveState::Aim) << "slot " << c.slot;
        InputEvents::MouseButtonUp(1);
        Run(0.3f);
        EXPECT_EQ(player->state, Player::MoveState::Default) << "slot " << c.slot;
    }
}

TEST_F(GamePlayCombat, TheFistsSwingAtABodyInReach) {
    ASSERT_EQ(Current(), "Fists");
    HitEntity* e = testing_support::GangTarget(player->transform()->position() + player->transform()->forward() * 0.9f,
                                               Vector3(0.8f, 2.0f, 0.8f), 10000.0f, Vector3(0.0f, 1.0f, 0.0f));
    Fire(2.0f);
    EXPECT_LT(e->Health.Current, 10000.0f);
}

TEST_F(GamePlayCombat, TheLauncherSendsARocketThatBlowsUpAtTheTarget) {
    Choose(4);
    ASSERT_EQ(Current(), "Launcher");
    HitEntity* target = TargetInView(16.0f);
    ASSERT_NE(target, nullptr);
    Fire(0.3f);
    Run(2.0f);
    EXPECT_LT(target->Health.Current, 10000.0f);
    EXPECT_EQ(target->LastDamageType, DamageType::Explosion);
}

// A rifle shot is seen: the muzzle flashes, a tracer streaks off and sparks fly where it meets a wall.
TEST_F(GamePlayCombat, TheRiflesShotFlashesStreaksAndSparksOnTheWallItHits) {
    Choose(3);
    ASSERT_EQ(Current(), "Rifle");
    CameraManager* cm = CameraManager::Instance();
    ASSERT_TRUE(cm && cm->ViewCamera);
    Transform* cam = cm->ViewCamera->transform();
    auto* wall = GameObject::Create("Wall");
    wall->transform()->set_position(cam->position() + cam->forward() * 12.0f);
    wall->transform()->set_rotation(Quaternion::LookRotation(cam->forward()));
    wall->AddComponent<BoxCollider>()->set_size(Vector3(6.0f, 6.0f, 0.5f));
    WeaponManager* wm = WeaponManager::Instance();
    ASSERT_NE(wm, nullptr);
    ASSERT_NE(wm->GunShotSfx.get(), nullptr) << "the scene has a muzzle flash";
    ASSERT_NE(TraceSFX::Instance(), nullptr) << "and a tracer";
    auto* sparks = Game::Character::Extras::SparksHitEffect::Instance();
    ASSERT_NE(sparks, nullptr);
    auto alive = [](GameObject* go) {
        int n = 0;
        for (ParticleSystem* p : go->GetComponentsInChildren<ParticleSystem>(true)) n += p->particleCount();
        return n;
    };
    InputEvents::MouseButtonDown(0);
    bool flash = false, trace = false, impact = false;
    for (int i = 0; i < 30 && !(flash && trace && impact); ++i) {
        Frame();
        flash = flash || alive(wm->GunShotSfx->gameObject()) > 0;
        trace = trace || alive(TraceSFX::Instance()->gameObject()) > 0;
        impact = impact || alive(sparks->gameObject()) > 0;
    }
    InputEvents::MouseButtonUp(0);
    EXPECT_TRUE(flash) << "the muzzle flashes";
    EXPECT_TRUE(trace) << "a tracer leaves the muzzle";
    EXPECT_TRUE(impact) << "sparks fly at the wall";
    const Vector3 onWall = wall->transform()->InverseTransformPoint(sparks->transform()->position());
    EXPECT_NEAR(onWall.z, -0.25f, 0.1f) << "on the wall's face";
    EXPECT_LT(std::fabs(onWall.x), 3.0f);
    EXPECT_LT(std::fabs(onWall.y), 3.0f);
}

// How much of the view a blast's smoke hides: the mean opacity over a grid of screen points, each
// puff drawn as the renderer draws it (a camera-facing square of its texture, tinted).
float SmokeCover(Camera* cam, ParticleSystem* smoke) {
    std::shared_ptr<Material> mat = smoke->material;
    std::shared_ptr<Texture2D> tex = mat ? mat->mainTexture() : nullptr;
    const float tint = mat ? mat->color().a : 1.0f;
    const float tanHalf = std::tan(0.5f * cam->fieldOfView() * Maths::Deg2Rad);
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    constexpr int kW = 32, kH = 18;
    float sum = 0.0f;
    for (int gy = 0; gy < kH; ++gy)
        for (int gx = 0; gx < kW; ++gx) {
            const float sx = (gx + 0.5f) / kW, sy = (gy + 0.5f) / kH;
            float clear = 1.0f;
            for (const ParticleSystem::Particle& p : smoke->particles()) {
                const Vector3 v = cam->WorldToViewportPoint(smoke->WorldPosition(p));
                if (v.z <= cam->nearClipPlane()) continue;
                // Half the puff in viewport units across and up.
                const float hy = 0.5f * p.size / (2.0f * v.z * tanHalf);
                const float hx = hy / aspect;
                const float u = (sx - v.x) / (2.0f * hx) + 0.5f, w = (sy - v.y) / (2.0f * hy) + 0.5f;
                if (u < 0.0f || u >= 1.0f || w < 0.0f || w >= 1.0f) continue;
                float a = p.color.a * tint;
                if (tex) a *= tex->GetPixel(static_cast<int>(u * tex->width()), static_cast<int>(w * tex->height())).a;
                a *= std::clamp(p.remainingLifetime / std::max(0.0001f, p.startLifetime * 0.2f), 0.0f, 1.0f);
                clear *= 1.0f - std::clamp(a, 0.0f, 1.0f);
            }
            sum += 1.0f - clear;
        }
    return sum / (kW * kH);
}

// A rocket into a wall at point blank: the blast's smoke is soft round puffs that leave the view
// readable and clear within two seconds, not squares that blot out the screen.
TEST_F(GamePlayCombat, APointBlankBlastsSmokeIsSoftRoundPuffsThatLeaveTheViewReadable) {
    Game::Weapons::ExplosionSFX* sfx = Game::Weapons::ExplosionSFX::Instance();
    ASSERT_NE(sfx, nullptr);
    ParticleSystem* smoke = nullptr;
    for (auto& e : sfx->emmiters) {
        ASSERT_TRUE(e);
        std::shared_ptr<Texture2D> tex = e->material ? e->material->mainTexture() : nullptr;
        ASSERT_NE(tex, nullptr) << e->gameObject()->name() << " is drawn as plain squares";
        EXPECT_EQ(tex->GetPixel(0, 0).a, 0.0f) << e->gameObject()->name() << ": round, nothing in the corners";
        EXPECT_GT(tex->GetPixel(tex->width() / 2, tex->height() / 2).a, 0.5f) << "and dense in the middle";
        EXPECT_LT(tex->GetPixel(tex->width() / 2, tex->height() * 7 / 8).a, 0.5f) << "with a soft rim";
        if (e->gameObject()->name() == "Smoke") smoke = e.get();
    }
    ASSERT_NE(smoke, nullptr);
    Choose(4);
    ASSERT_EQ(Current(), "Launcher");
    CameraManager* cm = CameraManager::Instance();
    ASSERT_TRUE(cm && cm->ViewCamera);
    Camera* cam = cm->ViewCamera.get();
    Transform* view = cam->transform();
    auto* wall = GameObject::Create("Wall");
    wall->transform()->set_position(view->position() + view->forward() * 6.0f);
    wall->transform()->set_rotation(Quaternion::LookRotation(view->forward()));
    wall->AddComponent<BoxCollider>()->set_size(Vector3(8.0f, 8.0f, 0.5f));
    Fire(0.2f);
    for (int i = 0; i < 200 && smoke->particleCount() == 0; ++i) Frame();
    ASSERT_GT(smoke->particleCount(), 0) << "the blast smokes";
    const float blastAt = Time::time();
    float worst = 0.0f;
    while (Time::time() < blastAt + 1.5f) {
        Frame();
        worst = std::max(worst, SmokeCover(cam, smoke));
    }
    EXPECT_GT(worst, 0.02f) << "the smoke is seen";
    EXPECT_LT(worst, 0.45f) << "but the view stays readable";
    while (Time::time() < blastAt + 2.2f) Frame();
    EXPECT_LT(SmokeCover(cam, smoke), 0.05f) << "and it has cleared two seconds on";
}

// The window reports the pointer only while the cursor is free: opened by Tab in play (cursor held
// for the camera), the panel frees it, a click on CLOSE closes it and the play goes on with the
// mouse looking again.
TEST_F(GamePlayCombat, TheWeaponPanelsCloseButtonAnswersAClickAndThePlayGoesOn) {
    ASSERT_TRUE(CursorLocking::IsLocked()) << "play holds the cursor";
    Tap(KeyCode::Tab);
    GameObject* panel = GameObject::Find(std::string("UI/Canvas/Game/") + WeaponPanelLayout::PanelName);
    ASSERT_NE(panel, nullptr) << "Tab opens it";
    ASSERT_EQ(Time::timeScale(), 0.0f);
    Frame();
    EXPECT_FALSE(CursorLocking::IsLocked()) << "the pointer is free to reach the panel";
    auto* close = dynamic_cast<RectTransform*>(panel->transform()->Find("Close"));
    ASSERT_NE(close, nullptr);
    testing_support::ClickOn(close);
    EXPECT_FALSE(panel->activeSelf()) << "CLOSE closes the panel";
    EXPECT_EQ(Time::timeScale(), 1.0f) << "and the game goes on";
    Frame();
    EXPECT_TRUE(CursorLocking::IsLocked()) << "with the mouse turning the camera again";
    EXPECT_EQ(Current(), "Fists") << "the weapon in hand is kept";
}

// Tab's weapon panel dims the whole screen, edge to edge.
TEST_F(GamePlayCombat, TheWeaponPanelDimsTheWholeScreen) {
    Tap(KeyCode::Tab);
    Run(0.5f);
    GameObject* ui = GameObject::Find("UI/Canvas/Game");
    ASSERT_NE(ui, nullptr);
    Transform* panel = ui->transform()->Find(WeaponPanelLayout::PanelName);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->gameObject()->activeInHierarchy()) << "Tab opens the panel";
    Vector3 corners[4];
    static_cast<RectTransform*>(panel)->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 0.0f, 1.0f);
    EXPECT_NEAR(corners[0].y, 0.0f, 1.0f);
    EXPECT_NEAR(corners[2].x, static_cast<float>(Screen::width()), 1.0f);
    EXPECT_NEAR(corners[2].y, static_cast<float>(Screen::height()), 1.0f);
    Tap(KeyCode::Tab);
}

// A click fires the gun in hand once: one as short as a player's (a tenth of a second), and one
// that begins and ends between two frames of a slow game (a tenth of a second each).
enum class Click { Short, WithinOneSlowFrame };
struct ClickCase {
    int slot;
    Click click;
};

class GamePlayCombatClick : public GamePlayCombat, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(GamePlayCombatClick, AClickFiresTheGunInHand) {
    const ClickCase c = GetParam();
    Choose(c.slot);
    auto* gun = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(gun, nullptr) << c.slot;
    Run(1.0f);
    const int before = gun->AmmoInCartridgeCount();
    ASSERT_GT(before, 0);
    InputEvents::MouseButtonDown(0);
    if (c.click == Click::Short) {
        Run(0.1f);
        InputEvents::MouseButtonUp(0);
        Run(1.0f);
        EXPECT_LT(gun->AmmoInCartridgeCount(), before) << Current() << " fired on a short click";
    } else {
        InputEvents::MouseButtonUp(0);
        for (int i = 0; i < 10; ++i) Frame(0.1f);
        EXPECT_LT(gun->AmmoInCartridgeCount(), before) << Current() << " fired on a click inside one frame";
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, GamePlayCombatClick,
                         ::testing::Values(ClickCase{4, Click::Short}, ClickCase{3, Click::Short},
                                           ClickCase{3, Click::WithinOneSlowFrame}, ClickCase{4, Click::WithinOneSlowFrame}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) {
                             return std::string(info.param.slot == 4 ? "Launcher" : "Rifle") +
                                    (info.param.click == Click::Short ? "ShortClick" : "ClickWithinOneSlowFrame");
                         });

// The window losing and regaining its focus while the buttons stay held (another window popping up
// for a moment) leaves the hero aiming and the rifle firing.
TEST_F(GamePlayCombat, TheRifleGoesOnFiringWhileHeldAcrossAFocusChange) {
    Choose(3);
    auto* rifle = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(rifle, nullptr);
    InputEvents::MouseButtonDown(1);
    Run(0.4f);
    InputEvents::MouseButtonDown(0);
    Run(0.5f);
    InputEvents::Focus(false);
    Frame();
    InputEvents::Focus(true);
    Frame();
    const int before = rifle->AmmoCount();
    Run(1.0f);
    EXPECT_LT(rifle->AmmoCount(), before) << "the held trigger still fires";
    EXPECT_EQ(player->state, Player::MoveState::Aim) << "and the held aim still aims";
    InputEvents::MouseButtonUp(0);
    InputEvents::MouseButtonUp(1);
    Frame();
}

// Knocked down by the blast of his own rocket at a wall close in front, the hero fires no second
// rocket when he gets up: the button let go as a click, before the blast, or only while he lies.
enum class LetGo { AsAClick, WhileLying };

class GamePlayCombatKnockedDown : public GamePlayCombat, public ::testing::WithParamInterface<LetGo> {};

TEST_P(GamePlayCombatKnockedDown, KnockedDownByHisOwnRocketHeFiresNoMoreWhenHeGetsUp) {
    testing_support::ClearPeopleNear(player->transform()->position(), 60.0f);
    Choose(4);
    ASSERT_EQ(Current(), "Launcher");
    auto* launcher = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(launcher, nullptr);
    if (launcher->Reserve() < 3) launcher->ChangeAmmo(3 - launcher->Reserve());
    ASSERT_EQ(launcher->AmmoInCartridgeCount(), 1);
    CameraManager* cm = CameraManager::Instance();
    ASSERT_TRUE(cm && cm->ViewCamera);
    Transform* view = cm->ViewCamera->transform();
    auto* wall = GameObject::Create("Wall");
    wall->transform()->set_position(view->position() + view->forward() * 5.0f);
    wall->transform()->set_rotation(Quaternion::LookRotation(view->forward()));
    wall->AddComponent<BoxCollider>()->set_size(Vector3(8.0f, 8.0f, 0.5f));
    const int rounds = launcher->Reserve() + launcher->AmmoInCartridgeCount();
    auto left = [&] { return launcher->Reserve() + launcher->AmmoInCartridgeCount(); };

    InputEvents::MouseButtonDown(0);
    if (GetParam() == LetGo::AsAClick) {
        Run(0.1f);
        InputEvents::MouseButtonUp(0);
    }
    ASSERT_TRUE(RunUntil([&] { return player->CurrentRagdoll() != nullptr; }, 3.0f)) << "the blast knocks him down";
    if (player->Dead) GTEST_SKIP() << "a blast this close may kill";
    Run(0.5f);
    InputEvents::MouseButtonUp(0);
    EXPECT_EQ(left(), rounds - 1) << "one rocket left the launcher";
    ASSERT_TRUE(RunUntil([&] { return !player->CurrentRagdoll() && player->gameObject()->activeInHierarchy(); }, 20.0f))
        << "the hero gets up";
    Run(3.0f);
    EXPECT_EQ(left(), rounds - 1) << "no rocket fired on getting up";
    EXPECT_EQ(launcher->AmmoInCartridgeCount(), 1) << "the launcher reloaded as he got up";
}

INSTANTIATE_TEST_SUITE_P(Buttons, GamePlayCombatKnockedDown, ::testing::Values(LetGo::AsAClick, LetGo::WhileLying),
                         [](const ::testing::TestParamInfo<LetGo>& info) {
                             return std::string(info.param == LetGo::AsAClick ? "LetGoAsAClick" : "LetGoWhileLying");
                         });

// Every round the reserve gives up flies as a rocket that can be seen (its body and its glowing
// trail), and the launcher reloads by itself once its round has left.
TEST_F(GamePlayCombat, TheLauncherReloadsByItselfAndEveryRoundFliesAsAVisibleRocket) {
    Choose(4);
    ASSERT_EQ(Current(), "Launcher");
    auto* launcher = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    ASSERT_NE(launcher, nullptr);
    HitEntity* target = TargetInView(30.0f);
    ASSERT_NE(target, nullptr);
    if (launcher->Reserve() < 3) launcher->ChangeAmmo(3 - launcher->Reserve());
    ASSERT_EQ(launcher->AmmoInCartridgeCount(), 1);
    for (int round = 0; round < 3; ++round) {
        const int reserve = launcher->Reserve();
        InputEvents::MouseButtonDown(0);
        bool seen = false;
        for (int i = 0; i < 40 && !seen; ++i) {
            Frame();
            for (BallisticProjectile* p : FindObjectsOfType<BallisticProjectile>())
                if (p->Trail && p->Trail->activeInHierarchy()) seen = true;
        }
        InputEvents::MouseButtonUp(0);
        EXPECT_TRUE(seen) << "round " << round << " flies as a rocket with its trail";
        EXPECT_EQ(launcher->AmmoInCartridgeCount(), 0) << round;
        // No press: the launcher reloads by itself.
        Run(launcher->RechargeDelay + 0.5f);
        EXPECT_EQ(launcher->AmmoInCartridgeCount(), 1) << "reloaded after round " << round;
        EXPECT_EQ(launcher->Reserve(), reserve - 1) << "one round per rocket";
    }
    EXPECT_EQ(target->LastDamageType, DamageType::Explosion);
}

// In a window: the rifle in the hero's hand is drawn through the game's own camera (hiding the
// rifle's renderers changes the pixel where its middle is); the frame is saved for a look.
// Aiming the rifle (and firing it), the hero's left hand holds its fore-grip in every step, between
// shots too, and the barrel points ahead; put away, the hand lets go.
TEST_F(GamePlayCombat, AimingTheRifleTheLeftHandHoldsItsForeGrip) {
    Choose(3);
    ASSERT_EQ(Current(), "Rifle");
    auto* grip = wc->CurrentWeapon()->GetComponentInChildren<IKanimations::IKPointOnGun>();
    ASSERT_NE(grip, nullptr) << "the rifle has a grip for the left hand";
    auto* ik = player->GetComponent<ShootinIKHandler>();
    ASSERT_NE(ik, nullptr);
    EXPECT_TRUE(ik->DoIKAnimation);
    platform::Animator* a = player->GetComponent<platform::Animator>();
    ASSERT_NE(a, nullptr);
    Transform* hand = a->GetBoneTransform(platform::HumanBone::LeftHand);
    ASSERT_NE(hand, nullptr);
    auto gap = [&] { return Vector3::Distance(hand->position(), grip->transform()->position()); };
    InputEvents::MouseButtonDown(1);
    Run(0.4f);
    // The aiming pose brings the left hand to the grip by itself; moved 20 cm off it, the grip
    // shows what the hand's pull adds.
    grip->transform()->set_position(grip->transform()->position() + Vector3(0.0f, -0.2f, 0.0f));
    const float free = [&] {
        // The same pose without the grip's pull.
        ik->set_enabled(false);
        Frame();
        const float d = gap();
        ik->set_enabled(true);
        return d;
    }();
    TargetInView(20.0f);
    for (bool firing : {false, true}) {
        if (firing) InputEvents::MouseButtonDown(0);
        float worst = 0.0f;
        for (int i = 0; i < 30; ++i) {
            Frame();
            EXPECT_TRUE(player->Motor()->isAiming) << "aiming in every step, firing " << firing;
            worst = std::max(worst, gap());
        }
        EXPECT_GT(free, 0.15f) << "the pose alone leaves the hand off the moved grip";
        // The target follows the grip a frame late: a recoiling gun leaves it a few centimetres behind.
        EXPECT_LT(worst, 0.05f) << "the hand holds the grip, firing " << firing;
    }
    const Vector3 barrel = player->transform()->InverseTransformDirection(grip->transform()->forward());
    EXPECT_GT(barrel.z, 0.95f) << "the rifle points where the hero faces";
    InputEvents::MouseButtonUp(0);
    InputEvents::MouseButtonUp(1);
    Run(0.6f);
    EXPECT_FALSE(player->Motor()->isAiming);
    EXPECT_GT(gap(), 0.15f) << "it lets go when aiming stops";
}

class GamePlayCombatWindow : public GamePlayCombat {
protected:
    void SetUp() override {
        if (!Window::DisplayAvailable()) GTEST_SKIP() << "no DISPLAY";
        ASSERT_TRUE(testing_support::OpenTestWindow(640, 360));
        GamePlayCombat::SetUp();
    }
    void TearDown() override {
        if (!Window::IsOpen()) return;  // skipped before the engine started
        Window::Close();
        GamePlayCombat::TearDown();
    }
};

TEST_F(GamePlayCombatWindow, TheHeroHoldsTheChosenRifleOnScreen) {
    Choose(3);
    ASSERT_EQ(Current(), "Rifle");
    Run(0.5f);
    CameraManager* cm = CameraManager::Instance();
    ASSERT_TRUE(cm && cm->ViewCamera);
    GameObject* rifle = wc->CurrentWeapon()->gameObject();
    auto renderers = rifle->GetComponentsInChildren<Renderer>();
    ASSERT_FALSE(renderers.empty());
    const auto seen = testing_support::CompareWithHidden(*cm->ViewCamera, *rifle, *renderers.front()->transform(),
                                                         [this] { Frame(0.001f); },
                                                         testing_support::TestOutputDir("Combat") / "rifle-in-hand.png");
    ASSERT_TRUE(seen.onScreen) << "the rifle is in view";
    EXPECT_GT(seen.change, 20) << "the rifle is drawn in the hand";
}

// The hero aiming the rifle, drawn: both hands on the gun (the frame is kept for a look).
TEST_F(GamePlayCombatWindow, TheHeroAimsTheRifleWithTheLeftHandOnIt) {
    Choose(3);
    ASSERT_EQ(Current(), "Rifle");
    InputEvents::MouseButtonDown(1);
    Run(1.0f);
    auto* grip = wc->CurrentWeapon()->GetComponentInChildren<IKanimations::IKPointOnGun>();
    ASSERT_NE(grip, nullptr);
    Transform* hand = player->GetComponent<platform::Animator>()->GetBoneTransform(platform::HumanBone::LeftHand);
    EXPECT_LT(Vector3::Distance(hand->position(), grip->transform()->position()), 0.03f);
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(Window::ReadFrame(w, h, pixels));
    EXPECT_TRUE(platform::WritePng((testing_support::TestOutputDir("Combat") / "rifle-aimed.png").string(), w, h, pixels));
    InputEvents::MouseButtonUp(1);
}

}  // namespace
