#pragma once
// A bounded value with optional regeneration and an optional display: health, stamina, energy.
#include <memory>
#include <string>

#include "platform/core/TypeInfo.h"
#include "platform/scene/Ref.h"

class SlowUpdateProc;

namespace Game::Character::Stats {

class CharacterStatDisplay;

class CharacterStat {
public:
    static constexpr float SlowUpdatePeriod = 1.0f;

    CharacterStat();
    // The throttled refresh belongs to one stat; a copy makes its own when it first regenerates.
    CharacterStat(const CharacterStat& other);
    CharacterStat& operator=(const CharacterStat& other);
    ~CharacterStat();

    std::string Name;
    float Max = 100.0f;
    float Current = 0.0f;
    float RegenPerSecond = 0.0f;
    platform::Ref<CharacterStatDisplay> StatDisplay;
    std::string healthstr = "Health";

    void Setup() { Setup(Max, Max); }
    void Setup(float current, float max);
    void Change(float amount);
    void Set(float value);
    // As Change, without the change notice and without the heal offer.
    void SetAmount(float amount);
    void DoFixedUpdate();
    float RegenModifier();

    friend platform::TypeInfo& DescribeType(platform::TypeTag<CharacterStat>);

private:
    void RefreshDisplay();
    float regenStore = 0.0f;
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
};

}  // namespace Game::Character::Stats
