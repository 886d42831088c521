#pragma once
// A bounded value with optional regeneration and an optional display: health, stamina, energy.
#include <memory>
#include <string>
#include <vector>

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

    // One record for two entities (a robot and its car form): from now on this stat and `owner`
    // hold the same maximum and current value, whichever of them changes. This stat takes the
    // owner's values. A stat shares with one group at a time; a copy starts on its own.
    void ShareRecordOf(CharacterStat& owner);
    // A record of its own again, keeping the values it has.
    void StopSharing();
    bool IsShared() const { return group_ && group_->size() > 1; }

    friend platform::TypeInfo& DescribeType(platform::TypeTag<CharacterStat>);

private:
    void RefreshDisplay();
    // Writes this stat's values into every other stat of its group and refreshes their displays.
    void Spread(bool maxChanged);
    std::shared_ptr<std::vector<CharacterStat*>> group_;
    float regenStore = 0.0f;
    std::unique_ptr<SlowUpdateProc> slowUpdateProc;
};

}  // namespace Game::Character::Stats
