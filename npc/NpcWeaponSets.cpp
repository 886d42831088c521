/*
 * Builds weapon set templates for NPCs from the weapons' own files. RegisterNpcWeaponSets gives
 * the resource system one maker for each entry of the NpcWeaponSets table, and running a maker
 * calls MakeNpcWeaponSet with that entry's name and weapons.
 */
#include "npc/NpcWeaponSets.h"

#include "npc/SmartHumanoidWeaponController.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Transform.h"
#include "weapons/RangedWeapon.h"

namespace {
// An NPC carries this many reloads for each gun.
constexpr int kReloadsPerGun = 6;

}  // namespace

platform::GameObject* MakeNpcWeaponSet(const std::string& name, const std::vector<const char*>& weapons) {
    using platform::GameObject;
    GameObject* root = GameObject::CreateTemplate(name);
    auto* holder = root->AddComponent<WeaponForSmartHumanoidNPC>();
    GameObject* right = GameObject::CreateTemplate("RightHandWeaponPlaceholder");
    GameObject* left = GameObject::CreateTemplate("LeftHandWeaponPlaceholder");
    right->transform()->SetParent(root->transform(), false);
    left->transform()->SetParent(root->transform(), false);
    // The holder keeps both placeholders, but the loop below hangs the weapons under the right one
    // only.
    holder->RightHandWeaponPlaceholder = right;
    holder->LeftHandWeaponPlaceholder = left;
    for (const char* weapon : weapons) {
        // A fresh reading of the weapon's file: the set owns its copy of every weapon.
        platform::SceneLoad load = platform::SceneFile::ReadFile(platform::SceneFile::TemplatePath(std::string("Weapons/") + weapon), true);
        for (const platform::SceneProblem& p : load.problems) platform::Debug::LogError(p.Text());
        // A file that yields no root is left out after its problems are logged, so the set can
        // hold fewer weapons than were named. Only the first root of a file is used.
        if (load.roots.empty()) continue;
        GameObject* w = load.roots.front();
        w->transform()->SetParent(right->transform(), false);
        // Held forward out of the hand.
        w->transform()->set_localPosition(platform::Vector3(0.0f, 0.0f, 0.05f));
        if (auto* gun = w->GetComponent<RangedWeapon>()) {
            // The reserve follows the gun's own magazine: a capacity of 12 gives 12 * 6 = 72
            // rounds. Weapons without a RangedWeapon, such as melee ones, skip this block.
            gun->AmmoOutOfCartridgeCount = gun->AmmoCartridgeCapacity * kReloadsPerGun;
            // The player's own guns alarm people; an NPC's shots alarm nobody on their own.
            gun->ShootAlarmRange = 0.0f;
        }
    }
    return root;
}

const std::vector<NpcWeaponSet>& NpcWeaponSets() {
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid.
    static const std::vector<NpcWeaponSet> sets = {
        {"NPC/Weapons/Civilian", {"Fists"}},
        {"NPC/Weapons/GangKnife", {"Knife", "Pistol"}},
        {"NPC/Weapons/GangBat", {"Bat", "Pistol"}},
        {"NPC/Weapons/Police", {"Fists", "Pistol"}},
        {"NPC/Weapons/PoliceSMG", {"Fists", "SMG"}},
        {"NPC/Weapons/Military", {"Fists", "Rifle"}},
        {"NPC/Weapons/MilitaryShotgun", {"Fists", "Shotgun"}},
    };
    return sets;
}

void RegisterNpcWeaponSets() {
    // The maker captures the entry by reference and may run long after this loop. That works
    // because the table is static and const; a table returned by value would leave the reference
    // dangling.
    for (const NpcWeaponSet& set : NpcWeaponSets())
        platform::Resources::RegisterTemplateMaker(set.name, [&set] { return MakeNpcWeaponSet(set.name, set.weapons); });
}
