/*
 * Holds a bounded value and passes its changes on to a display and to the stats that share its
 * record. Change, Set and SetAmount clamp Current, write it to the group through Spread and then
 * refresh the stat's own display. DoFixedUpdate adds regeneration each physics step but redraws
 * its own display through a throttle. The group is a shared list of plain pointers, so a stat has
 * to leave it before it dies.
 */
#include "player/CharacterStat.h"

#include <algorithm>

#include "economy/HelpfullAdsManager.h"
#include "foundation/SlowUpdateProc.h"
#include "platform/core/Serializer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "player/CharacterStatDisplay.h"
#include "platform/scene/SceneLinks.h"

namespace Game::Character::Stats {

// The designer's values and the display a stat drives (a HUD bar linked in the scene's file).
platform::TypeInfo& DescribeType(platform::TypeTag<CharacterStat>) {
    // regenStore, the group and the throttle are left out: they are built at run time.
    return platform::TypeBuilder<CharacterStat>("Game.Character.Stats.CharacterStat")
        .Field("Name", &CharacterStat::Name)
        .Field("Max", &CharacterStat::Max)
        .Field("Current", &CharacterStat::Current)
        .Field("RegenPerSecond", &CharacterStat::RegenPerSecond)
        .Field("StatDisplay", &CharacterStat::StatDisplay)
        .Field("healthstr", &CharacterStat::healthstr)
        .Info();
}

CharacterStat::CharacterStat() = default;
// Without this the group would keep a dangling pointer, and the next Spread would write through
// it.
CharacterStat::~CharacterStat() { StopSharing(); }

// group_ stays empty because the group lists addresses and the copy's is not among them.
// regenStore is taken over, so a step already fixed holds for the copy too.
CharacterStat::CharacterStat(const CharacterStat& o)
    : Name(o.Name), Max(o.Max), Current(o.Current), RegenPerSecond(o.RegenPerSecond), StatDisplay(o.StatDisplay),
      healthstr(o.healthstr), regenStore(o.regenStore) {}

CharacterStat& CharacterStat::operator=(const CharacterStat& o) {
    if (this == &o) return *this;
    Name = o.Name;
    Max = o.Max;
    Current = o.Current;
    RegenPerSecond = o.RegenPerSecond;
    StatDisplay = o.StatDisplay;
    healthstr = o.healthstr;
    regenStore = o.regenStore;
    slowUpdateProc.reset();
    // Taking another record's values makes a record of its own.
    StopSharing();
    return *this;
}

// This stat leaves its old group alone, without bringing the other members along. The owner's
// group is created on first use with the owner in it. A stat at 30 of 50 joining an owner at 80 of
// 100 becomes 80 of 100.
void CharacterStat::ShareRecordOf(CharacterStat& owner) {
    if (&owner == this || (group_ && group_ == owner.group_)) return;
    StopSharing();
    if (!owner.group_) owner.group_ = std::make_shared<std::vector<CharacterStat*>>(1, &owner);
    group_ = owner.group_;
    group_->push_back(this);
    Max = owner.Max;
    Current = owner.Current;
    if (CharacterStatDisplay* d = StatDisplay.get()) {
        // The maximum goes first because the display clamps to the one it has: a display still at
        // 50 would cut 80 to 50, and SetMax does not redraw.
        if (Max > 0.0f) d->SetMax(Max);
        d->SetCurrent(Current);
    }
}

// The list lives as long as some member holds it. A last remaining member keeps a list of one,
// which IsShared reports as not shared.
void CharacterStat::StopSharing() {
    if (!group_) return;
    auto& members = *group_;
    members.erase(std::remove(members.begin(), members.end(), this), members.end());
    group_.reset();
}

// Writes the fields directly instead of calling Set on the others, which would spread back without
// end. Their displays are refreshed but get no OnChanged.
void CharacterStat::Spread(bool maxChanged) {
    if (!group_) return;
    for (CharacterStat* other : *group_) {
        if (other == this) continue;
        other->Max = Max;
        other->Current = Current;
        if (CharacterStatDisplay* d = other->StatDisplay.get()) {
            if (maxChanged && Max > 0.0f) d->SetMax(Max);
            d->SetCurrent(Current);
        }
    }
}

void CharacterStat::RefreshDisplay() {
    if (CharacterStatDisplay* d = StatDisplay.get()) d->SetCurrent(Current);
}

void CharacterStat::Setup(float current, float max) {
    // A maximum of zero or less keeps the present one: Setup(150, 0) on a stat with Max 100 gives
    // 100 of 100.
    if (max > 0.0f) Max = max;
    Current = std::min(current, Max);
    if (CharacterStatDisplay* d = StatDisplay.get()) {
        if (Max > 0.0f) d->SetMax(Max);
        d->SetCurrent(Current);
    }
    Spread(true);
}

void CharacterStat::Change(float amount) {
    // The inner max keeps the upper bound from falling below zero, since std::clamp is undefined
    // when its bounds are reversed.
    Current = std::clamp(Current + amount, 0.0f, std::max(Max, 0.0f));
    Spread(false);
    CharacterStatDisplay* d = StatDisplay.get();
    if (!d) return;
    RefreshDisplay();
    // The display gets the requested amount, not the applied one: a change of -30 at 20 stops at 0
    // but reports -30.
    d->OnChanged(amount);
    using Game::GlobalComponent::HelpfulAds::HelpfullAdsManager;
    using Game::GlobalComponent::HelpfulAds::HelpfullAdsType;
    // The limit is an absolute 50, not a share of Max, and a stat without a display has already
    // returned above.
    if (Name.find(healthstr) != std::string::npos && Current < 50.0f)
        if (HelpfullAdsManager* help = HelpfullAdsManager::Instance()) help->OfferAssistance(HelpfullAdsType::Heal, nullptr);
}

void CharacterStat::Set(float value) {
    Current = std::clamp(value, 0.0f, std::max(Max, 0.0f));
    Spread(false);
    RefreshDisplay();
}

// Adds to the value despite the name: SetAmount(10) at 40 gives 50. Use Set to assign.
void CharacterStat::SetAmount(float amount) {
    Current = std::clamp(Current + amount, 0.0f, std::max(Max, 0.0f));
    Spread(false);
    RefreshDisplay();
}

float CharacterStat::RegenModifier() {
    // Fixed once while regeneration is on; later changes of RegenPerSecond do not move it.
    if (regenStore == 0.0f && RegenPerSecond != 0.0f) regenStore = RegenPerSecond * platform::Time::fixedDeltaTime();
    return regenStore;
}

void CharacterStat::DoFixedUpdate() {
    float amount = RegenModifier();
    if (amount == 0.0f) return;
    if (!slowUpdateProc) slowUpdateProc = std::make_unique<SlowUpdateProc>([this] { RefreshDisplay(); }, SlowUpdatePeriod);
    // A step may pass the maximum and is cut back on the next call: 99.95 plus 0.1 gives 100.05,
    // then 100.
    if (Max <= Current) {
        Current = Max;
    } else {
        Current += amount;
        slowUpdateProc->ProceedOnFixedUpdate();
    }
    // Runs every step, so the displays of the other members are refreshed each time while this
    // stat's own waits for the throttle.
    Spread(false);
}

}  // namespace Game::Character::Stats
