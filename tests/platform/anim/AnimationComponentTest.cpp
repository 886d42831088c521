/*
 * Plays clips on an object with one bone and checks the bone's local x after stepping frames.
 * SetUp registers two clips: rise, whose x equals its time over one second, and high, which stands
 * at 5. An x value therefore tells which clip poses the bone and how far in it is. Automatic play
 * is off, so nothing runs until a test starts it. The last test uses the same object only to
 * switch Cloth off.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animation.h"
#include "platform/anim/Cloth.h"
#include "tests/TestSupport.h"
#include "tests/platform/anim/AnimTestSupport.h"

using namespace platform;
using namespace anim_test;
using testing_support::EngineTest;

namespace {

class AnimationComponentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = GameObject::Create("prop");
        auto* b = GameObject::Create("bone");
        b->transform()->SetParent(root->transform(), false);
        bone = b->transform();
        anim = root->AddComponent<Animation>();
        anim->playAutomatically = false;
        anim->AddClip(MakeClip("rise", 1.0f, false, "bone", [](float t) { return t; }), "rise");
        anim->AddClip(Hold("high", 5.0f, 1.0f, true), "high");
    }
    GameObject* root = nullptr;
    Transform* bone = nullptr;
    Animation* anim = nullptr;
};

TEST_F(AnimationComponentTest, PlayRunsAClipOnceAndStopsAtItsEnd) {
    EXPECT_TRUE(anim->Play("rise"));
    EXPECT_FALSE(anim->Play("missing"));
    Frame(0.25f);
    EXPECT_TRUE(anim->IsPlaying("rise"));
    EXPECT_NEAR(bone->localPosition().x, 0.25f, 1e-4f);
    // Four more quarters make 1.25 seconds, past the one-second end, so the clip has both stopped
    // and kept its final x of 1.
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(bone->localPosition().x, 1.0f, 1e-4f) << "holds the last pose";
}

TEST_F(AnimationComponentTest, WrapModesLoopPingPongAndClamp) {
    struct Case {
        WrapMode mode;
        float after, x;
        bool playing;
    };
    for (Case k : {Case{WrapMode::Loop, 1.25f, 0.25f, true}, Case{WrapMode::PingPong, 1.25f, 0.75f, true},
                   Case{WrapMode::ClampForever, 1.25f, 1.0f, true}}) {
        (*anim)["rise"]->wrapMode = k.mode;
        // Play has to start rise again from zero: the Loop case leaves it running, and PingPong's
        // 0.75 (2 - 1.25) holds only for a fresh 1.25 seconds.
        anim->Play("rise");
        for (float t = 0; t < k.after - 1e-4f; t += 0.25f) Frame(0.25f);
        EXPECT_NEAR(bone->localPosition().x, k.x, 1e-3f) << static_cast<int>(k.mode);
        EXPECT_EQ(anim->IsPlaying("rise"), k.playing);
    }
}

TEST_F(AnimationComponentTest, QueuedClipStartsWhenTheCurrentOneEnds) {
    anim->Play("rise");
    anim->PlayQueued("high");
    EXPECT_FALSE(anim->IsPlaying("high"));
    // Rise ends on the fourth frame, at 1.0 seconds; the fifth leaves room for the queued clip to
    // take over.
    for (int i = 0; i < 5; ++i) Frame(0.25f);
    EXPECT_TRUE(anim->IsPlaying("high"));
    Frame(0.1f);
    EXPECT_NEAR(bone->localPosition().x, 5.0f, 1e-4f);
}

TEST_F(AnimationComponentTest, CrossFadeBlendsIntoTheNewClip) {
    anim->Play("high");
    Frame(0.1f);
    anim->CrossFade("rise", 0.2f);
    Frame(0.1f);  // halfway: high weighs 0.5, rise (at 0.1) 0.5
    EXPECT_NEAR(bone->localPosition().x, 0.5f * 5.0f + 0.5f * 0.1f, 1e-3f);
    // Two more frames carry the fade past its 0.2 seconds. Rise has then run 0.3 seconds, and with
    // high gone x is simply that time.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(anim->IsPlaying("high"));
    EXPECT_NEAR(bone->localPosition().x, 0.3f, 1e-3f);
}

TEST_F(AnimationComponentTest, ClothIsASwitch) {
    auto* cloth = root->AddComponent<Cloth>();
    EXPECT_TRUE(cloth->enabled());
    cloth->set_enabled(false);
    EXPECT_FALSE(cloth->enabled());
    EXPECT_FALSE(cloth->IsRunning());
}

}  // namespace
