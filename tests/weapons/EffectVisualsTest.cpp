// Timed buffs and the effect visuals they and the effect areas drive: stop times, stacks, the
// particle and object kinds, the area scale, the flight-switched trail and the ragdoll's effect.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Time.h"
#include "player/AnimationController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/TestSupport.h"
#include "weapons/BaseBuff.h"
#include "weapons/BaseFX.h"
#include "weapons/EffectDifferentiator.h"
#include "weapons/Particles.h"
#include "weapons/TriggerableVFX.h"

using namespace platform;

namespace {

// Counts the stacks it is given and takes back.
class CountingBuff : public BaseBuff {
public:
    int added = 0, cleared = 0;
    // The overrides only count. currStacks, which a test checks later, is not touched here, so
    // BaseBuff has to keep it itself.
    void AddStackEffect() override { ++added; }
    void ClearStacksEffects() override { ++cleared; }
};

class EffectVisualsTest : public testing_support::EngineTest {
protected:
    // Play on awake is switched off so that a playing system shows the effect under test at work.
    // With a parent given, the local pose is kept, so the system sits at the parent's origin.
    ParticleSystem* Particles(const char* name, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        auto* p = go->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        return p;
    }
    // Runs until `seconds` of game time have passed since the start of the test.
    void RunUntil(float seconds) {
        while (Time::time() < seconds - 1e-4f) Frame(0.02f);
    }
};

}  // namespace

// Started at 0 and again at 3 with a duration of 5, a plain buff ends at 3 + 5 = 8 and a stacking
// one at 5 + 5 = 10. The checks at 7.9, 8.1 and 10.1 lie on either side of those two moments.
TEST_F(EffectVisualsTest, ARestartedBuffStopsOneDurationAfterTheLastStartUnlessItsDurationStacks) {
    for (bool stacking : {false, true}) {
        // Clears the scene left by the first round, so the two kinds of buff do not run side by
        // side.
        Engine::Instance().Reset();
        auto* buff = GameObject::Create("Buff")->AddComponent<CountingBuff>();
        buff->StackableDuration = stacking;
        buff->EffectDuration = 5.0f;
        Frame();
        buff->StartEffect();
        // The later moments are measured from here, because a frame has already gone by before the
        // buff starts.
        const float start = Time::time();
        RunUntil(start + 3.0f);
        buff->StartEffect();
        EXPECT_EQ(buff->added, 1) << "one stack at most";
        RunUntil(start + 7.9f);
        EXPECT_TRUE(buff->IsActive()) << stacking;
        RunUntil(start + 8.1f);
        EXPECT_EQ(buff->IsActive(), stacking);
        RunUntil(start + 10.1f);
        EXPECT_FALSE(buff->IsActive());
        EXPECT_EQ(buff->cleared, 1);
        // The count must be back at zero, or the next start would find the stack limit reached and
        // add nothing.
        EXPECT_EQ(buff->currStacks, 0);
        buff->StartEffect();
        EXPECT_EQ(buff->added, 2) << "stacks count again after a stop";
    }
}

// A duration of 0 means no end rather than an immediate one: after 30 seconds both the buff and
// its visual are still active, and only StopEffect ends them.
TEST_F(EffectVisualsTest, ANoDurationBuffRunsUntilStoppedAndDrivesItsVisual) {
    auto* fxObject = GameObject::Create("FX");
    auto* fx = fxObject->AddComponent<BaseParticlesVFX>();
    ParticleSystem* p = Particles("Sparks", fxObject->transform());
    fx->ParticleEffects.emplace_back(p);
    auto* buff = GameObject::Create("Buff")->AddComponent<BaseBuff>();
    buff->EffectDuration = 0.0f;
    // The buff holds the visual and starts and stops it; the test does not call the visual itself.
    buff->VFX = fx;
    Frame();  // the buff's start hands its duration to the visual
    EXPECT_FLOAT_EQ(fx->EffectDuration, 0.0f);
    buff->StartEffect();
    EXPECT_TRUE(p->isPlaying());
    Run(30.0f, 0.1f);
    EXPECT_TRUE(buff->IsActive());
    EXPECT_TRUE(fx->IsActive());
    buff->StopEffect();
    EXPECT_FALSE(fx->IsActive());
    EXPECT_FALSE(p->isPlaying());
}

// Three kinds of visual share one object and are started separately. The object kind ends by its
// own timer after 1 s, while the combo is stopped by hand; in both cases what was shown must be
// hidden again.
TEST_F(EffectVisualsTest, VisualKindsShowAndHideWhatTheyHold) {
    GameObject* root = GameObject::Create("Kinds");
    auto* objects = root->AddComponent<BaseGameObjectsVFX>();
    GameObject* shown = GameObject::Create("Shown");
    // Hidden beforehand, so that being active later can only be the work of StartEffect.
    shown->SetActive(false);
    objects->GameObjects.emplace_back(shown);
    objects->EffectDuration = 1.0f;
    auto* combo = root->AddComponent<TrailedComboVFX>();
    ParticleSystem* loop = Particles("Loop");
    ParticleSystem* once = Particles("Once");
    combo->ParticleEffects.emplace_back(loop);
    combo->OneshotParticles.emplace_back(once);
    GameObject* trail = GameObject::Create("Trail");
    combo->Trails.emplace_back(trail->AddComponent<TrailRenderer>());
    trail->SetActive(false);
    // Holds nothing to show, which checks that the base effect can run with its state alone.
    auto* timerOnly = root->AddComponent<BaseFX>();

    objects->StartEffect();
    combo->StartEffect();
    timerOnly->StartEffect();
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_TRUE(loop->isPlaying());
    // The one-shot system is checked by its particle count: it gives off a single particle, where
    // the looping one is set playing.
    EXPECT_EQ(once->particleCount(), 1);
    EXPECT_TRUE(trail->activeSelf());
    EXPECT_TRUE(timerOnly->IsActive());
    Run(1.1f);
    EXPECT_FALSE(objects->IsActive());
    EXPECT_FALSE(shown->activeSelf());
    combo->StopEffect();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_FALSE(trail->activeSelf());
}

// Starting at 1 and growing 2 units per second, the radius gains 0.04 in a frame of 0.02 s and
// reaches 3 after about 1 s. The step that crosses the limit is kept, so the final value lies
// above 3 by no more than one step, hence the bound of 3.041.
TEST_F(EffectVisualsTest, AnAreaVisualGrowsItsParticlesUntilPastItsLargestRadiusAndKeepsAFlatAxis) {
    GameObject* area = GameObject::Create("Area");
    // Inactive until the radii and the particle object are set, since enabling the area starts the
    // visual from those values.
    area->SetActive(false);
    auto* vfx = area->AddComponent<AreaVFX>();
    ParticleSystem* p = Particles("Cloud", area->transform());
    vfx->GameObjects.emplace_back(p->gameObject());
    vfx->MinRadius = 1.0f;
    vfx->MaxRadius = 3.0f;
    vfx->GrowPerSecond = 2.0f;
    vfx->EffectDuration = 0.0f;
    // A zero on an axis means that axis is left alone. Multiplying by it would flatten the cloud
    // to nothing, whereas y is expected to stay at 1 while x follows the radius.
    vfx->ScaleMultiplier = Vector3(1, 0, 1);
    area->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(vfx->CurrRadius(), 1.0f + 0.04f);
    Run(1.5f);
    EXPECT_GT(vfx->CurrRadius(), 3.0f);
    EXPECT_LT(vfx->CurrRadius(), 3.0f + 0.041f);
    const float stopped = vfx->CurrRadius();
    // Another half second would add a full unit if growth were still running.
    Run(0.5f);
    EXPECT_FLOAT_EQ(vfx->CurrRadius(), stopped);
    EXPECT_FLOAT_EQ(p->transform()->localScale().y, 1.0f);
    EXPECT_FLOAT_EQ(p->transform()->localScale().x, stopped);
}

// The effects list is indexed by the ragdoll type, so its order must match the enum's values. One
// round uses a type that releases nothing and the other one that does.
TEST_F(EffectVisualsTest, TheRagdollShowsTheEffectOfHowItDiedAndReleasesOnlyBalloonsOrBubbles) {
    for (auto type : {EffectDifferentiator::RagdollType::Net, EffectDifferentiator::RagdollType::ballon}) {
        Engine::Instance().Reset();
        GameObject* ragdoll = GameObject::Create("Ragdoll");
        ragdoll->SetActive(false);
        auto* d = ragdoll->AddComponent<EffectDifferentiator>();
        for (const char* n : {"Fire", "Net", "Balloons", "Bubble"}) {
            GameObject* e = GameObject::Create(n);
            e->transform()->SetParent(ragdoll->transform(), false);
            d->effects.emplace_back(e);
        }
        // Begins hidden under the ragdoll. When released it is activated and loses its parent, so
        // it stays visible although the ragdoll has been switched off.
        GameObject* freed = GameObject::Create("FlyingBalloons");
        freed->transform()->SetParent(ragdoll->transform(), false);
        freed->SetActive(false);
        d->DisableEffects.emplace_back(freed);
        d->BallonStartPos = Vector3(0, 2, 0);
        d->type = type;
        ragdoll->SetActive(true);
        // Set by hand once the ragdoll is active; switching the ragdoll off is expected to clear
        // it again, ready for the next use.
        d->isActualSpawm = true;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(d->effects[i]->activeSelf(), static_cast<int>(i) == static_cast<int>(type));
        // Moved as if it had floated away, to show that disabling puts the entry at index 2 back
        // at BallonStartPos.
        d->effects[2]->transform()->set_localPosition(Vector3(0, 9, 0));
        ragdoll->SetActive(false);
        for (const auto& e : d->effects) EXPECT_FALSE(e->activeSelf());
        EXPECT_EQ(d->effects[2]->transform()->localPosition(), Vector3(0, 2, 0));
        const bool released = type == EffectDifferentiator::RagdollType::ballon;
        EXPECT_EQ(freed->activeSelf(), released);
        EXPECT_EQ(freed->transform()->parent() == nullptr, released);
        EXPECT_FALSE(d->isActualSpawm);
    }
}

// The object is hidden between 0.4 and 0.6 s, around its delay of 0.5. The particles outlast their
// own delay of 0.5 and stop between 0.8 and 1.1 s, so the fade takes time of its own after the
// delay.
TEST_F(EffectVisualsTest, ParticleHelpersHideAndStopOnTime) {
    GameObject* smoke = GameObject::Create("Smoke");
    smoke->SetActive(false);
    smoke->AddComponent<Game::Particles::DelayedDisableObject>()->Delay = 0.5f;
    smoke->SetActive(true);
    Run(0.4f);
    EXPECT_TRUE(smoke->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(smoke->activeSelf());

    GameObject* dust = GameObject::Create("Dust");
    dust->SetActive(false);
    auto* p = dust->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    auto* fade = dust->AddComponent<Game::Particles::FadeOutParticles>();
    fade->DelayBeforeFade = 0.5f;
    fade->StartedFadeProgress = 0.5f;
    dust->SetActive(true);
    // Play on awake is off, so it must be the fade component that starts the system when the
    // object is enabled.
    EXPECT_TRUE(p->isPlaying());
    Run(0.8f);
    EXPECT_TRUE(p->isPlaying());
    Run(0.3f);
    EXPECT_FALSE(p->isPlaying());
}

// The trail finds its hero through PlayerManager rather than through its parent. It starts and
// stops on the motor's events, and the player's disable event also stops it, even in the middle of
// a flight.
TEST_F(EffectVisualsTest, TheFlightTrailFollowsTheDefaultHerosSuperFlight) {
    using Motor = Game::Character::CharacterController::AnimationController;
    GameObject* hero = GameObject::Create("Hero");
    auto* player = hero->AddComponent<Player>();
    auto* motor = hero->AddComponent<Motor>();
    GameObject::Create("Players")->AddComponent<PlayerManager>();
    GameObject* trail = GameObject::Create("FlightTrail");
    trail->transform()->SetParent(hero->transform(), false);
    ParticleSystem* p = Particles("Streaks", trail->transform());
    auto* vfx = trail->AddComponent<VFXTriggerableOnFly>();
    vfx->ParticleSystems.emplace_back(p);
    // Lets the components start, which is when the trail subscribes; events raised earlier would
    // not reach it.
    Frame();
    // Asserted first, because the events raised below mean nothing if the manager holds another
    // motor.
    ASSERT_EQ(PlayerManager::Instance()->DefaulAnimationController.get(), motor);
    EXPECT_FALSE(p->isPlaying());
    motor->StartSuperFlyEvent.Invoke();
    EXPECT_TRUE(p->isPlaying());
    motor->StopSuperFlyEvent.Invoke();
    EXPECT_FALSE(p->isPlaying());
    motor->StartSuperFlyEvent.Invoke();
    player->PlayerDisableEvent.Invoke();
    EXPECT_FALSE(p->isPlaying());
    // Destroying the trail must remove its subscription. Otherwise the next event would call into
    // a destroyed component.
    Object::DestroyImmediate(trail);
    motor->StartSuperFlyEvent.Invoke();  // no listener left behind
}
