#pragma once
// The typed weapon slots of an armed character and the record of its last attack request.
#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "economy/GameItem.h"
#include "player/HitEntity.h"
#include "weapons/Weapon.h"


enum class WeaponSlotTypes : int32_t { None = -1, Melee = 0, Additional = 1, Main = 2, Heavy = 3, Universal = 4 };

enum class AttackMethod : int32_t { None = -1, Attack = 0, AttackByDirection = 1, AttackEntity = 2 };

// The last requested attack; firing does not clear it.
class AttackTargetParameters {
public:
    ::AttackMethod AttackMethod = ::AttackMethod::None;
    platform::Ref<HitEntity> Victim;
    platform::Vector3 Direction;
};

class WeaponSlot {
public:
    WeaponSlotTypes WeaponSlotType = WeaponSlotTypes::None;
    // The template; empty for an empty slot.
    platform::Ref<Weapon> WeaponPrefab;
    // The copy parked (inactive) under the placeholder.
    platform::Ref<Weapon> WeaponInstance;
    platform::Ref<platform::GameObject> Placeholder;
    // Empty: always available.
    platform::Ref<Game::Items::GameItem> BuyToUnlock;

    bool Available() const;

    friend platform::TypeInfo& DescribeType(platform::TypeTag<WeaponSlot>);
};

class WeaponSet {
public:
    std::vector<WeaponSlot> Slots;
    // A mission locks the set so that nothing changes the current weapon.
    bool Locked = false;

    WeaponSlot* GetFirstSlotOfType(WeaponSlotTypes type);
    int FirstSlotOfType(WeaponSlotTypes type) const;
    Weapon* WeaponInSlot(int index) const;
    bool SlotIsEmpty(int index) const;
    WeaponSlot* GetEmptySlotOfType(WeaponSlotTypes type);
    // The first available empty slot of the type or of the universal type; -1 when none.
    int GetEmptySlotOfTypeInt(WeaponSlotTypes type) const;

    bool InRange(int index) const { return index >= 0 && index < static_cast<int>(Slots.size()); }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<WeaponSet>);
};
