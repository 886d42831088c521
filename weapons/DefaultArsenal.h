#pragma once
// The player's weapons and ammunition until the shop exists: the weapon and ammunition items on
// offer, put into the player's slots from the stored loadout ("WeaponSlot" + index -> item ID). A
// slot the loadout has never named gets the first offered weapon of its type; one emptied (ID 0)
// stays empty. Every ammunition item gets its shared reserve, starting with one stack. The gameplay
// scene holds one (the "Weapons/Arsenal" template, written in by the scene generator).
#include <vector>

#include "economy/GameItem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

class WeaponController;

class DefaultArsenal : public platform::GameBehaviour {
public:
    std::vector<platform::Ref<Game::Items::GameItemWeapon>> Weapons;
    std::vector<platform::Ref<Game::Items::GameItemAmmo>> Ammo;

    // Arms the controller; the fists are current afterwards (the first filled slot when the fists
    // slot holds nothing).
    void Arm(WeaponController* controller);
    bool Armed() const { return armed; }

    Game::Items::GameItemWeapon* ItemById(int id) const;

    void Start() override;
    void Update() override;

private:
    void TryArmPlayer();
    bool armed = false;
    float nextLook = 0.0f;
};
