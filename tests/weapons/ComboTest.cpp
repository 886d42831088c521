// Kill combos: the two counters and their gap limit, the meter, the controllers' thresholds,
// finishers and stacks, and the instant rewards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/WeaponNameList.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "player/LevelManager.h"
#include "player/PlayerInfoManager.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/ComboEffects.h"
#include "weapons/ComboManager.h"
#include "weapons/SpecialWeaponComboController.h"

using namespace platform;
using Game::Shop::WeaponNameList;

namespace {

// Remembers the order effects started in.
class RecordingEffect : public ComboManager::BaseComboEffect {
public:
    // Points at the fixture's list and is not owned; while it is null, starts are not recorded.
    std::vector<std::string>* log = nullptr;
    std::string label;
    using BaseComboEffect::StartEffect;
    // Overriding one overload would hide the others of the same name, hence the using line above.
    // The label is logged before the base runs, so the list shows each start in call order, even
    // of an effect that is stopped at once.
    void StartEffect(ComboManager::ComboInfo& info) override {
        if (log) log->push_back(label);
        BaseComboEffect::StartEffect(info);
    }
};

// Sets up a combo manager with its meter parts and collects what it raises. The tests feed kills
// in, let time pass in small frames, and then compare the two combo records, the multipliers
// collected from the events and the labels of the started effects.
class ComboTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The registry is a singleton that outlives a test, so it is emptied here and again in
        // TearDown.
        EntityManager::Instance().Clear();
        auto* go = GameObject::Create("Combos");
        manager = go->AddComponent<ComboManager>();
        // Turns off the limit derived from pedestrian density, so the fixed 3 seconds below hold
        // and the gaps in the tests can be chosen around them.
        manager->AutoCalculateMaxTime = false;
        manager->MaxTimeBetweenKills = 3.0f;
        panel = GameObject::Create("Panel");
        text = GameObject::Create("Text")->AddComponent<Text>();
        slider = GameObject::Create("Slider")->AddComponent<Slider>();
        // With a maximum of 1 the slider's value reads directly as the share of time left.
        slider->set_maxValue(1.0f);
        manager->ComboPanel = panel;
        manager->ComboMeterText = text;
        manager->ComboMeterSlider = slider;
        // The multiplier is copied at the moment of the event because the info is passed by
        // reference and its count may change with later kills.
        manager->OverallComboEvent.Add([this](ComboManager::ComboInfo& i) { overall.push_back(i.ComboMultiplier); });
        manager->WeaponComboEvent.Add([this](ComboManager::ComboInfo& i) { weapon.push_back(i.ComboMultiplier); });
        Frame();
    }
    void TearDown() override {
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }
    // A victim that reports the identity it was killed with.
    HitEntity* Victim(WeaponNameList by) {
        auto* e = GameObject::Create("Victim")->AddComponent<HitEntity>();
        e->KilledByAbillity = by;
        return e;
    }
    // Hands the victim straight to the manager without running a frame. Kills made in a row
    // therefore share one time, and their gap is zero.
    void Kill(WeaponNameList by) { manager->ComboCount(Victim(by)); }
    // Steps in frames of 0.02 s so that per-frame checks run on the way. The small tolerance keeps
    // rounding in the summed time from adding one more frame.
    void RunFor(float seconds) {
        const float until = Time::time() + seconds;
        while (Time::time() < until - 1e-4f) Frame(0.02f);
    }
    // Without the weapon dependence the controller accepts combos although the scene holds no
    // weapon.
    SpecialWeaponComboController* Controller() {
        auto* c = GameObject::Create("Controller")->AddComponent<SpecialWeaponComboController>();
        c->WeaponDependent = false;
        return c;
    }
    // Attaches the effect but does not link it to a threshold; the test has to put it in a
    // trigger's list.
    RecordingEffect* Effect(GameObject* on, const std::string& label) {
        auto* e = on->AddComponent<RecordingEffect>();
        e->log = &started;
        e->label = label;
        return e;
    }

    ComboManager* manager = nullptr;
    GameObject* panel = nullptr;
    Text* text = nullptr;
    Slider* slider = nullptr;
    std::vector<int> overall, weapon;
    std::vector<std::string> started;
};

}  // namespace

TEST_F(ComboTest, KillsInTimeCountOverallAndPerWeapon) {
    for (int i = 0; i < 3; ++i) {
        Kill(WeaponNameList::Ability);
        // A gap of 2 s stays below the limit of 3 s. The last one also precedes the kill with the
        // other identity, so only the change of identity can restart the weapon count.
        RunFor(2.0f);
    }
    EXPECT_EQ(manager->WeaponComboInfo().ComboMultiplier, 3);
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 3);
    Kill(WeaponNameList::SuperKick);
    EXPECT_EQ(manager->WeaponComboInfo().ComboMultiplier, 1) << "another identity starts its own count";
    EXPECT_EQ(manager->WeaponComboInfo().WeaponNameInList, WeaponNameList::SuperKick);
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 4);
    EXPECT_EQ(overall, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(weapon, (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(ComboTest, TheKillEventOfTheRegistryIsCounted) {
    // Goes through the registry's event instead of calling ComboCount, which proves that the
    // manager listens to it.
    EntityManager::Instance().PlayerKillEvent.Invoke(Victim(WeaponNameList::Ability));
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 1);
}

TEST_F(ComboTest, AKillAfterTheLimitAndAFrameStartsAgain) {
    Kill(WeaponNameList::Ability);
    Kill(WeaponNameList::Ability);
    // The manager stays enabled while 3.2 s pass, so a frame check resets the count before the
    // next kill arrives.
    RunFor(3.2f);
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 0) << "the frame check reset it";
    Kill(WeaponNameList::Ability);
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 1);
    EXPECT_EQ(manager->WeaponComboInfo().ComboMultiplier, 1);
}

TEST_F(ComboTest, AKillPastTheLimitBeforeTheFrameCheckIsNotCountedButBreaksTheWeaponCount) {
    Kill(WeaponNameList::Ability);
    Kill(WeaponNameList::Ability);
    // The frame check is held off: the next kill finds the gap exceeded and no reset yet.
    manager->set_enabled(false);
    RunFor(3.5f);
    manager->set_enabled(true);
    // The late kill adds nothing but still raises both events, so each list ends as 1, 2, 2.
    Kill(WeaponNameList::Ability);
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 2);
    EXPECT_EQ(manager->WeaponComboInfo().ComboMultiplier, 2);
    EXPECT_EQ(overall.size(), 3u) << "both events fire with the unchanged records";
    EXPECT_EQ(weapon.size(), 3u);
    // No time passes between this kill and the late one, so it counts again: the overall count
    // goes from 2 to 3, while the weapon count, broken by the late kill, starts at 1.
    Kill(WeaponNameList::Ability);
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 3) << "counts on from the unchanged overall count";
    EXPECT_EQ(manager->WeaponComboInfo().ComboMultiplier, 1) << "the weapon count restarts";
}

TEST_F(ComboTest, AVehicleDestroyedRaisesNothing) {
    auto* car = GameObject::Create("Car")->AddComponent<Game::Vehicle::VehicleStatus>();
    manager->ComboCount(car);
    // The empty list shows that the event was not raised at all, not merely that the count stayed
    // at zero.
    EXPECT_TRUE(overall.empty());
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 0);
}

TEST_F(ComboTest, TheMeterShowsTheCountDropsRequestsWithinTheCooldownAndRunsDown) {
    RunFor(0.1f);
    EXPECT_FALSE(panel->activeSelf()) << "hidden at start";
    manager->UpdateComboMeter(2, "Glock", false);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text(), "X2 COMBO with Glock");
    // No frame runs between the two requests, so the time between them is zero and the second
    // falls within the cooldown.
    manager->UpdateComboMeter(3, "Glock", false);
    EXPECT_EQ(text->text(), "X2 COMBO with Glock") << "a second request within 0.01 s is dropped";

    // This controller has no thresholds, so the kill starts no effect and only the meter changes.
    Controller();
    Frame();
    Kill(WeaponNameList::Ability);
    RunFor(0.04f);
    EXPECT_EQ(text->text(), "X1 COMBO with Ability");
    // With the 0.04 s above, 1.54 of 3 s have passed. That leaves about 0.487 of the bar, which
    // the tolerance of 0.03 allows for.
    RunFor(1.5f);
    EXPECT_NEAR(slider->value(), 0.5f, 0.03f) << "half the time left";
    // The total is now 3.14 s, just past the limit.
    RunFor(1.6f);
    EXPECT_FALSE(panel->activeSelf()) << "hidden when the time runs out";
    EXPECT_EQ(text->text(), "");
}

TEST_F(ComboTest, WithoutMeterPartsCountingStillWorks) {
    // One missing part is enough: the request leaves the text empty although the text and the
    // panel are still there.
    manager->ComboMeterSlider = nullptr;
    manager->UpdateComboMeter(2, "Glock", false);
    EXPECT_EQ(text->text(), "");
    Kill(WeaponNameList::Ability);
    EXPECT_EQ(manager->OverallComboInfo().ComboMultiplier, 1);
}

TEST_F(ComboTest, TheGapLimitFollowsThePedestrianDensity) {
    struct Case {
        int density;
        float seconds;
    };
    // The values fit 90 divided by the density, cut to whole seconds: 5 gives 18, and 4 gives 22
    // rather than 22.5. A density of zero gives 0 instead of a division by zero.
    for (Case c : {Case{5, 18.0f}, Case{3, 30.0f}, Case{10, 9.0f}, Case{4, 22.0f}, Case{0, 0.0f}})
        EXPECT_FLOAT_EQ(ComboManager::AutoMaxTime(1.0f, c.density), c.seconds) << c.density;
    // The cut comes before the scaling: 22 times 2 is 44, while scaling first would give 45.
    EXPECT_FLOAT_EQ(ComboManager::AutoMaxTime(2.0f, 4), 44.0f);
}

TEST_F(ComboTest, EveryReachedThresholdFiresInDesignerOrder) {
    auto* c = Controller();
    SpecialWeaponComboController::ComboEffectTrigger three, five;
    three.ComboTriggerMultiplier = 3;
    three.ComboEffects.push_back(Effect(c->gameObject(), "three"));
    five.ComboTriggerMultiplier = 5;
    five.ComboEffects.push_back(Effect(c->gameObject(), "five"));
    // The triggers are copied into the list, so their thresholds and effects have to be filled in
    // before this line.
    c->comboEffectTriggers = {three, five};
    Frame();
    // A threshold fires at its count and at every higher one: kills three and four each start the
    // first effect, and kill five starts both.
    for (int i = 0; i < 4; ++i) Kill(WeaponNameList::Ability);
    EXPECT_EQ(started, (std::vector<std::string>{"three", "three"}));
    started.clear();
    Kill(WeaponNameList::Ability);
    EXPECT_EQ(started, (std::vector<std::string>{"three", "five"}));
}

TEST_F(ComboTest, AFinisherStopsTheEffectsBeforeItAndBlocksCombosForItsDuration) {
    auto* c = Controller();
    SpecialWeaponComboController::ComboEffectTrigger trigger;
    trigger.ComboTriggerMultiplier = 1;
    RecordingEffect* before = Effect(c->gameObject(), "before");
    RecordingEffect* finisher = Effect(c->gameObject(), "finisher");
    finisher->IsFinisher = true;
    finisher->EffectDuration = 2.0f;
    RecordingEffect* after = Effect(c->gameObject(), "after");
    // The place in the list matters: the finisher ends what started before it and leaves the later
    // effect running.
    trigger.ComboEffects = {before, finisher, after};
    c->comboEffectTriggers = {trigger};
    Frame();
    Kill(WeaponNameList::Ability);
    // All three labels are present, so the first effect was started and then stopped, not skipped.
    EXPECT_EQ(started, (std::vector<std::string>{"before", "finisher", "after"}));
    EXPECT_FALSE(before->IsActive()) << "stopped by the finisher";
    EXPECT_TRUE(finisher->IsActive());
    EXPECT_TRUE(after->IsActive());
    EXPECT_FALSE(c->comboAllowed);
    RunFor(0.1f);
    Kill(WeaponNameList::Ability);
    EXPECT_EQ(started.size(), 3u) << "blocked during the cooldown";
    EXPECT_FALSE(panel->activeSelf()) << "a blocked combo only hides the meter";
    // Together with the 0.1 s above this passes the finisher's 2 s, so the block ends.
    RunFor(2.0f);
    EXPECT_TRUE(c->comboAllowed);
    // Only about 2 s have passed since the last kill, less than the limit of 3 s, so the zero
    // comes from the end of the block and not from the gap check.
    EXPECT_EQ(manager->WeaponComboInfo().ComboMultiplier, 0) << "the weapon combo starts from nothing";
}

TEST_F(ComboTest, TheComboCountCanBecomeTheStackCount) {
    auto* c = Controller();
    RecordingEffect* e = Effect(c->gameObject(), "stacks");
    e->MultAsStackCount = true;
    // A maximum of 1 would cap ordinary stacking; the count of 7 checked below shows that the
    // combo count is taken over as it is.
    e->MaxStacks = 1;
    SpecialWeaponComboController::ComboEffectTrigger trigger;
    // The first six kills start nothing, so the seven stacks come from one start and are not added
    // kill by kill.
    trigger.ComboTriggerMultiplier = 7;
    trigger.ComboEffects = {e};
    c->comboEffectTriggers = {trigger};
    Frame();
    for (int i = 0; i < 7; ++i) Kill(WeaponNameList::Ability);
    EXPECT_EQ(e->currStacks, 7);
    EXPECT_TRUE(e->IsActive());
}

TEST_F(ComboTest, AWeaponDependentControllerWithoutAWeaponStaysBlocked) {
    // Built without the helper so that the weapon dependence keeps its default.
    auto* c = GameObject::Create("Controller")->AddComponent<SpecialWeaponComboController>();
    RecordingEffect* e = Effect(c->gameObject(), "never");
    SpecialWeaponComboController::ComboEffectTrigger trigger;
    // A single kill would reach this threshold, so only the block can keep the effect from
    // starting.
    trigger.ComboTriggerMultiplier = 1;
    trigger.ComboEffects = {e};
    c->comboEffectTriggers = {trigger};
    Frame();
    EXPECT_FALSE(c->comboAllowed);
    Kill(WeaponNameList::Ability);
    EXPECT_TRUE(started.empty());
}

TEST_F(ComboTest, ExperienceBurstAddsItsShareOfTheVictimsExperience) {
    SettingsStore::OpenInMemory();
    // Experience is kept in the settings, so they are emptied before the test and after it.
    SettingsStore::DeleteAll();
    GameObject::Create("Info")->AddComponent<PlayerInfoManager>();
    GameObject::Create("Levels")->AddComponent<LevelManager>();
    Frame();
    auto* burst = GameObject::Create("Burst")->AddComponent<ExperienceBurstCombo>();
    struct Case {
        int count;
        int expected;
    };
    // Each count is worth 5 percent of the victim's experience, up to all of it: with 100, a count
    // of 4 gives 20, and 30 gives 100 instead of 150.
    for (Case c : {Case{4, 20}, Case{30, 100}, Case{3, 15}}) {
        // Experience adds up over the cases, so each one is checked by its difference.
        const int before = PlayerInfoManager::Experience();
        ComboManager::ComboInfo info;
        info.ComboMultiplier = c.count;
        auto* victim = Victim(WeaponNameList::Ability);
        victim->ExperienceForAKill = 100.0f;
        info.LastVictim = victim;
        burst->StartEffect(info);
        EXPECT_EQ(PlayerInfoManager::Experience() - before, c.expected) << c.count;
    }
    EXPECT_FALSE(burst->IsActive()) << "an instant reward runs no timer";
    SettingsStore::DeleteAll();
}
