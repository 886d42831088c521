// One-shot sounds at points: by kind, by name, by clip, pooled and given back after the clip.
#include <gtest/gtest.h>

#include <set>

#include "foundation/PointSoundManager.h"
#include "foundation/PoolManager.h"
#include "foundation/SoundManager.h"
#include "platform/audio/Audio.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"
#include "tests/platform/anim/AnimTestSupport.h"

using Game::GlobalComponent::TypeOfSound;
using Game::Managers::SoundManager;
using platform::AudioClip;
using platform::AudioSource;
using platform::GameObject;
using platform::LogType;
using platform::Vector3;

namespace {

// At 1000 samples a second the sample count equals the milliseconds, so 0.5 s makes 500 mono
// samples. All have the value 0.5; the tests look at the clip and its length, not at its sound.
std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    auto c = AudioClip::Create(name, static_cast<int>(seconds * 1000), 1, 1000);
    c->SetData(std::vector<float>(static_cast<size_t>(c->samples()), 0.5f), 0);
    return c;
}

// Fixture with a pool, two templates and a manager that knows two explosion clips and two punches
// of the same name. The game volume of 0.6 and the manager's 0.5 multiply to 0.3, the base of the
// volumes expected below.
class PointSoundTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
        SoundManager::instance().set_GameSoundMuted(false);
        SoundManager::instance().SetSoundValue(0.6f);
        pool = GameObject::Create("Pools")->AddComponent<PoolManager>();
        defaultTemplate = GameObject::CreateTemplate("PointSound");
        // A source taken from the pool must not start by itself, or it would be found playing
        // without the manager's order.
        defaultTemplate->AddComponent<AudioSource>()->set_playOnAwake(false);
        template3D = GameObject::CreateTemplate("PointSound3D");
        auto* s3 = template3D->AddComponent<AudioSource>();
        s3->set_playOnAwake(false);
        s3->set_spatialBlend(1.0f);
        GameObject* go = GameObject::Create("Sounds");
        // Inactive until the clip list is complete, so the manager wakes with all its settings.
        go->SetActive(false);
        manager = go->AddComponent<PointSoundManager>();
        manager->pointSound = defaultTemplate;
        manager->SamplePointSound3D = template3D;
        manager->Volume = 0.5f;
        auto add = [&](const char* name, TypeOfSound type, float volume) {
            PointSoundManager::AudioClipConfig c;
            c.name = name;
            c.clip = Clip(name, 0.5f);
            c.volume = volume;
            c.type = type;
            manager->AudioClips.push_back(c);
        };
        add("Boom1", TypeOfSound::Explosion, 1.0f);
        add("Boom2", TypeOfSound::Explosion, 1.0f);
        add("Punch", TypeOfSound::hit, 0.5f);
        add("Punch", TypeOfSound::hit, 0.25f);  // the later of two alike names wins
        go->SetActive(true);
    }
    // The sources of point sounds in use, as the pool hands them out.
    std::vector<AudioSource*> Playing() {
        std::vector<AudioSource*> out;
        // Asks the audio system and not the pool, so sounds from both templates are found, and a
        // source that is in use but silent is left out.
        for (AudioSource* s : platform::AudioSystem::Instance().sources())
            if (s->isPlaying()) out.push_back(s);
        return out;
    }
    PoolManager* pool = nullptr;
    GameObject* defaultTemplate = nullptr;
    GameObject* template3D = nullptr;
    PointSoundManager* manager = nullptr;
};

TEST_F(PointSoundTest, AKindPlaysOneOfItsClipsAtTheManagersVolume) {
    std::set<std::string> heard;
    // One of two clips is picked at random each time. With even odds the chance that 40 rounds
    // never play one of them is far below one in a billion, so the test is steady without a seed.
    for (int i = 0; i < 40; ++i) {
        manager->PlaySoundAtPoint(Vector3(5, 0, 0), TypeOfSound::Explosion);
        auto playing = Playing();
        ASSERT_FALSE(playing.empty());
        AudioSource* s = playing.back();
        heard.insert(s->clip()->name);
        EXPECT_FLOAT_EQ(s->volume(), 0.6f * 0.5f * 1.0f);
        EXPECT_EQ(s->transform()->position(), Vector3(5, 0, 0));
        // The clips last 0.5 s, so each round's sound has ended before the next one starts and the
        // last playing source is the new one.
        Run(0.6f);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"Boom1", "Boom2"}));
    EXPECT_FALSE(log.Contains(LogType::Error, "Wrong type"));
}

TEST_F(PointSoundTest, AKindWithoutClipsLogsWrongTypeAndPlaysNothing) {
    manager->PlaySoundAtPoint(Vector3(), TypeOfSound::Klaxon);
    EXPECT_TRUE(log.Contains(LogType::Error, "Wrong type"));
    EXPECT_TRUE(Playing().empty());
}

TEST_F(PointSoundTest, ByNameTheLastConfigOfThatNamePlaysAndAnUnknownNameLogs) {
    manager->PlaySoundAtPoint(Vector3(), std::string("Punch"));
    auto playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    // 0.6 * 0.5 * 0.25 = 0.075. The first config of that name has volume 0.5 and would give 0.15,
    // so the value shows which of the two was used.
    EXPECT_FLOAT_EQ(playing[0]->volume(), 0.6f * 0.5f * 0.25f);
    manager->PlaySoundAtPoint(Vector3(), std::string("QwestFailed"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Wrong sound name"));
    EXPECT_EQ(Playing().size(), 1u);
}

// The clip lasts 0.3 s: after 0.2 s its source is still in use, after 0.4 s it has been given
// back. The pool names its configs after the template, here PointSound.
TEST_F(PointSoundTest, APointSoundGoesBackToThePoolAfterItsClip) {
    manager->PlaySoundAtPoint(Vector3(), Clip("Ding", 0.3f), 1.0f);
    EXPECT_EQ(pool->GetConfig("PointSound")->ItemsInUse(), 1);
    Run(0.2f);
    EXPECT_EQ(pool->GetConfig("PointSound")->ItemsInUse(), 1);
    Run(0.2f);
    EXPECT_EQ(pool->GetConfig("PointSound")->ItemsInUse(), 0);
    EXPECT_TRUE(Playing().empty());
    // No clip: nothing is taken.
    manager->PlaySoundAtPoint(Vector3(), std::shared_ptr<AudioClip>(), 1.0f);
    EXPECT_EQ(pool->GetConfig("PointSound")->ItemsInUse(), 0);
}

TEST_F(PointSoundTest, AVolumeChangeReachesNewSoundsOnlyAndPauseSilencesThem) {
    manager->PlayCustomClipAtPoint(Vector3(), Clip("A", 1.0f));
    AudioSource* first = Playing().at(0);
    // A sound gets its volume once, when it starts. Halving the setting therefore leaves the first
    // at 0.6 * 0.5 = 0.3, while the second starts at 0.3 * 0.5 = 0.15.
    SoundManager::instance().SetSoundValue(0.3f);
    manager->PlayCustomClipAtPoint(Vector3(), Clip("B", 1.0f));
    EXPECT_FLOAT_EQ(first->volume(), 0.3f);  // 0.6 x 0.5, unchanged
    AudioSource* second = nullptr;
    // The second source is found by leaving out the first, so the test doesn't depend on the order
    // in which the audio system lists them.
    for (AudioSource* s : Playing())
        if (s != first) second = s;
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->volume(), 0.15f);
    SoundManager::instance().set_GameSoundMuted(true);
    EXPECT_FLOAT_EQ(manager->currentVolume, 0.0f);
    // The sound settings belong to one shared object, so the mute is taken back before the test
    // ends.
    SoundManager::instance().set_GameSoundMuted(false);
}

// The use count under the second template's name and the full spatial blend both show that the
// sound didn't come from the default template.
TEST_F(PointSoundTest, ThreeDimensionalSoundsUseTheirOwnTemplate) {
    manager->Play3DSoundOnPoint(Vector3(1, 1, 1), Clip("Hit", 0.2f));
    EXPECT_EQ(pool->GetConfig("PointSound3D")->ItemsInUse(), 1);
    EXPECT_FLOAT_EQ(Playing().at(0)->spatialBlend(), 1.0f);
}

// A later manager neither replaces the first nor takes over when it is destroyed: Instance then
// gives null and logs an error, though the second still exists.
TEST_F(PointSoundTest, TheFirstManagerStaysTheInstance) {
    GameObject::Create("Second")->AddComponent<PointSoundManager>();
    EXPECT_EQ(PointSoundManager::Instance(), manager);
    platform::Object::DestroyImmediate(manager->gameObject());
    EXPECT_EQ(PointSoundManager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "PointSoundManager is no initialized"));
}

// Idle leads to Strike on the Hit trigger, and the behaviour hangs on Strike. So nothing may sound
// in the first frame, and one sound has to start when the trigger brings the state in.
TEST_F(PointSoundTest, AnAnimationStatePlaysItsClipWhereTheAnimatedObjectIs) {
    using namespace anim_test;
    auto c = std::make_shared<platform::AnimatorController>();
    c->parameters = {Param("Hit", platform::AnimatorControllerParameterType::Trigger)};
    platform::AnimatorControllerLayer layer;
    auto idle = State("Idle", Hold("idle", 0.0f));
    idle.transitions.push_back(To("Strike", {{platform::AnimatorConditionMode::If, "Hit", 0.0f}}));
    auto strike = State("Strike", Hold("strike", 1.0f));
    auto behaviour = std::make_shared<PlaySoundOnAnimation>();
    behaviour->sound = Clip("Whoosh", 0.5f);
    strike.behaviours.push_back(behaviour);
    layer.stateMachine.states = {idle, strike};
    c->layers.push_back(layer);
    Rig r = MakeRig(c);
    // Moved away from the origin, so a sound placed at the default position would fail the check
    // below.
    r.root->transform()->set_position(Vector3(7, 0, 2));
    Frame(0.1f);
    EXPECT_TRUE(Playing().empty());
    r.animator->SetTrigger("Hit");
    Frame(0.1f);
    auto playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->clip()->name, "Whoosh");
    EXPECT_EQ(playing[0]->transform()->position(), Vector3(7, 0, 2));
    // Only the game volume and the manager's own apply here: 0.6 * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(playing[0]->volume(), 0.3f);
}

}  // namespace
