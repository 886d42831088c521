// A shotgun blast through the crosshair: 12 pellets cast from the hold point towards the aim point,
// each hit reported to the weapon controller and applied, in the 10,000-box city. Also a shot along
// a direction (NPC and vehicle guns). Reports heap allocations per shot.
#include "bench/BoxCity.h"
#include <benchmark/benchmark.h>

#include "app/RegisterTypes.h"
#include "bench/AllocationCounter.h"
#include "economy/GameItem.h"
#include "economy/PlayerStoreProfile.h"
#include "foundation/PoolManager.h"
#include "npc/FactionsManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "weapons/RangedWeapon.h"
#include "weapons/TargetManager.h"
#include "weapons/WeaponController.h"

namespace {

using namespace platform;

// A 100 x 100 grid of boxes with 4-unit streets, a ground, and people standing in the street ahead.
void BuildCity() {
    bench::BuildBoxGrid();
    auto* ground = GameObject::Create("Ground");
    // The ground is 1 unit thick, so centring it at y = -0.5 puts its top at y = 0, level with the
    // feet of the 2-unit-tall people centred at y = 1.
    ground->transform()->set_position(Vector3(0.0f, -0.5f, 0.0f));
    ground->AddComponent<BoxCollider>()->set_size(Vector3(1000.0f, 1.0f, 1000.0f));
    for (int i = 0; i < 20; ++i) {
        auto* person = GameObject::Create("Person");
        // A loose file along +z: x cycles through -5.0, -4.3 and -3.6 while z runs from 12 to 88
        // in steps of 4, within the 300-unit attack distance that Arm gives the gun.
        person->transform()->set_position(Vector3(-5.0f + (i % 3) * 0.7f, 1.0f, 12.0f + i * 4.0f));
        person->AddComponent<BoxCollider>()->set_size(Vector3(0.6f, 2.0f, 0.6f));
        auto* e = person->AddComponent<HitEntity>();
        e->Faction = Faction::Gang;
        e->Initialization(true);
        // Never dies: every blast finds the same targets.
        e->Immortal = true;
    }
    GameObject::Create("Pools")->AddComponent<PoolManager>();
    GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
    GameObject::Create("Aim")->AddComponent<TargetManager>();
}

// Non-owning pointers to the components Arm sets up; they must not be used once the engine has
// been reset.
struct Shooter {
    WeaponController* controller = nullptr;
    RangedWeapon* gun = nullptr;
};

// The player in the street with a 12-pellet shotgun current, a camera over its shoulder.
Shooter Arm() {
    auto* body = GameObject::Create("Player");
    body->transform()->set_position(Vector3(-5.0f, 0.0f, 0.0f));
    body->AddComponent<BoxCollider>()->set_size(Vector3(0.8f, 2.0f, 0.8f));
    auto* player = body->AddComponent<Player>();
    player->Faction = Faction::Player;
    player->Initialization(true);
    auto* pm = GameObject::Create("Players")->AddComponent<PlayerManager>();
    pm->Player = player;
    auto* cam = GameObject::Create("Camera");
    // Half a unit to the right of the player, 1.7 up and 3 behind.
    cam->transform()->set_position(Vector3(-4.5f, 1.7f, -3.0f));
    auto* camera = cam->AddComponent<Camera>();
    camera->set_farClipPlane(500.0f);
    TargetManager::Instance()->Camera = camera;

    auto* tpl = GameObject::CreateTemplate("Shotgun");
    auto* muzzle = GameObject::Create(RangedWeapon::MuzzleName);
    muzzle->transform()->SetParent(tpl->transform(), false);
    muzzle->transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.8f));
    auto* gun = tpl->AddComponent<RangedWeapon>();
    gun->Type = WeaponTypes::Shotgun;
    gun->RangedWeaponType = RangedWeaponType::Shotgun;
    gun->ShotgunBulletsCount = 12;
    gun->ScatterAngle = 6.0f;
    gun->Damage = 10.0f;
    gun->AttackDelay = 0.8f;
    gun->AttackDistance = 300.0f;
    // A huge cartridge with nothing outside it: the crosshair benchmark compares the cartridge
    // count before and after its loop, and a reload in between would spoil the difference.
    gun->AmmoCartridgeCapacity = 1000000;
    gun->AmmoOutOfCartridgeCount = 0;
    gun->ShootAlarmRange = 0.0f;
    auto* item = GameObject::Create("item")->AddComponent<Game::Items::GameItemWeapon>();
    item->ID = 1014;
    item->Weapon = gun;

    auto* wc = body->AddComponent<WeaponController>();
    // The order matters: the slots land at indices 0 to 3, which puts Main at 3, the number passed
    // to EquipWeapon below.
    for (WeaponSlotTypes t : {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional, WeaponSlotTypes::Main}) {
        WeaponSlot slot;
        slot.WeaponSlotType = t;
        wc->WeaponSet.Slots.push_back(slot);
    }
    pm->WeaponController = pm->DefaultWeaponController = wc;
    wc->Initialization();
    wc->EquipWeapon(item, 3, true);
    Shooter s;
    s.controller = wc;
    // The gun is read back from the controller instead of reusing the template's component, so
    // that the settings below and the cooldown resets in the loops reach the weapon that is
    // actually current. The result is dereferenced at once, so the equip must have left a
    // RangedWeapon in hand.
    s.gun = dynamic_cast<RangedWeapon*>(wc->CurrentWeapon());
    s.gun->transform()->set_localPosition(Vector3(0.4f, 1.0f, 0.2f));
    s.gun->IsFiniteAmmo = true;
    s.gun->AmmoOutOfCartridgeCount = 0;
    return s;
}

void StartEngine(const char* scene) {
    Debug::SetConsoleOutput(false);
    RegisterGameTypes();
    SettingsStore::OpenInMemory();
    Game::Shop::PlayerStoreProfile::CurrentLoadout = Game::Shop::Loadout();
    Engine::Instance().Reset();
    SceneManager::RegisterScene(scene, BuildCity);
    SceneManager::LoadScene(scene);
    // A frame of zero length lets the freshly loaded scene start up without advancing game time;
    // Arm then adds the player to a running scene.
    Engine::Instance().StepFrame(0.0f);
}

// One blast: the cooldown is reset so that every iteration shoots.
void BM_ShotgunBlastThroughTheCrosshair(benchmark::State& state) {
    StartEngine("ShotgunBench");
    Shooter s = Arm();
    Engine::Instance().StepFrame(0.02f);
    s.controller->Attack();
    // Blasts before the counter exists, so storage that only grows during the first shots is not
    // charged to the measured ones.
    for (int i = 0; i < 20; ++i) {
        // No frame is stepped between blasts, so game time stands still and the 0.8 s AttackDelay
        // would never run out by itself. A last attack far in the past makes the weapon ready
        // again.
        s.gun->lastAttackTime = -1e9f;
        s.controller->AttackWithWeapon();
    }
    // Read after the warm-up, so that only the measured blasts enter the difference.
    const int before = s.gun->AmmoInCartridgeCount();
    long shots = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        s.gun->lastAttackTime = -1e9f;
        s.controller->AttackWithWeapon();
        ++shots;
    }
    // Counting stops before the results are stored, because adding an entry to the counters map
    // allocates too.
    allocations.Pause();
    // Each blast uses one round whatever its pellet count: 500 iterations must lower the count by
    // exactly 500. A refused blast would be far cheaper than a real one and flatter the timing, so
    // a mismatch fails the run.
    if (before - s.gun->AmmoInCartridgeCount() != shots) state.SkipWithError("a blast did not shoot");
    state.counters["allocs_per_shot"] = static_cast<double>(allocations.Count()) / static_cast<double>(shots);
    Engine::Instance().Reset();
}
BENCHMARK(BM_ShotgunBlastThroughTheCrosshair)->Unit(benchmark::kMicrosecond);

// The same 12 pellets from the muzzle along a direction, as NPC and vehicle guns shoot.
void BM_ShotgunBlastAlongADirection(benchmark::State& state) {
    StartEngine("ShotgunDirectionBench");
    Shooter s = Arm();
    Engine::Instance().StepFrame(0.02f);
    // AttackWithWeapon takes no direction, so the warm-up and the loop depend on this call for it:
    // +z, down the street where the people stand.
    s.controller->Attack(Vector3(0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 20; ++i) {
        s.gun->lastAttackTime = -1e9f;
        s.controller->AttackWithWeapon();
    }
    long shots = 0;
    bench::AllocationCounter allocations;
    for (auto _ : state) {
        s.gun->lastAttackTime = -1e9f;
        s.controller->AttackWithWeapon();
        ++shots;
    }
    allocations.Pause();
    state.counters["allocs_per_shot"] = static_cast<double>(allocations.Count()) / static_cast<double>(shots);
    Engine::Instance().Reset();
}
BENCHMARK(BM_ShotgunBlastAlongADirection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
