// The crosshatch effect feeds its material every frame and lets go of it when switched off.
#include <gtest/gtest.h>

#include "camera/PostEffectDrawingCrosshatch.h"
#include "platform/render/Camera.h"
#include "tests/TestSupport.h"

namespace {

class CrosshatchTest : public testing_support::EngineTest {};

TEST_F(CrosshatchTest, TimeWrapsAndTheSharedWidthReachesEveryInstance) {
    auto* cam = platform::GameObject::Create("Camera");
    cam->AddComponent<platform::Camera>();
    auto* fx = cam->AddComponent<PostEffectDrawingCrosshatch>();
    fx->Width = 3.0f;
    // The frame runs the effect's update, which creates the material and hands it over; the checks
    // below need it.
    Frame(0.1f);
    ASSERT_TRUE(fx->scMaterial);
    auto* effect = cam->GetComponent<platform::ImageEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->material, fx->scMaterial);
    EXPECT_FLOAT_EQ(fx->scMaterial->GetFloat("_Distortion"), 3.0f);
    float before = fx->scMaterial->GetFloat("_TimeX");
    Frame(0.1f);
    EXPECT_FLOAT_EQ(fx->scMaterial->GetFloat("_TimeX"), before + 0.1f);
    // One more 0.1 second step from 99.95 ends at exactly 0, so the wrap carries no remainder
    // over.
    fx->timeX = 99.95f;
    Frame(0.1f);
    EXPECT_FLOAT_EQ(fx->timeX, 0.0f);
    // The width is static and the instance still held 3, yet one frame brings 5 to its material.
    PostEffectDrawingCrosshatch::ChangeWidth = 5.0f;
    Frame(0.1f);
    EXPECT_FLOAT_EQ(fx->scMaterial->GetFloat("_Distortion"), 5.0f);
    // No frame follows, so the release happens inside this call.
    fx->set_enabled(false);
    EXPECT_FALSE(fx->scMaterial);
    EXPECT_EQ(effect->material, nullptr);
}

}  // namespace
