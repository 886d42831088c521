#pragma once
// The pooled weapon sets of fighting NPCs, made from the ordinary weapon templates: civilians fight
// with their fists, gangs with a knife or a bat and a pistol, police with fists and a pistol or an
// SMG, soldiers with fists and a rifle or a shotgun. Registered as templates "NPC/Weapons/<set>".
#include <string>
#include <vector>

namespace platform {
class GameObject;
}

void RegisterNpcWeaponSets();
// A set template of the named weapon templates (under Templates/Weapons), right hand first.
platform::GameObject* MakeNpcWeaponSet(const std::string& name, const std::vector<const char*>& weapons);

struct NpcWeaponSet {
    const char* name;
    std::vector<const char*> weapons;  // weapon template names, in the set's order
};
const std::vector<NpcWeaponSet>& NpcWeaponSets();
