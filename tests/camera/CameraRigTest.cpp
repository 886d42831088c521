/*
 * Builds a scene with a target and a rig created for it, then checks that manager, target and
 * start mode belong to the copy and that the template keeps no trace of them.
 */
#include <gtest/gtest.h>

#include "camera/CameraInstance.h"
#include "camera/CameraManager.h"
#include "camera/ThirdPersonCameraMode.h"
#include "platform/scene/SceneFile.h"
#include "tests/camera/CameraTestSupport.h"

using platform::GameObject;
using platform::Vector3;

namespace {

class CameraRigTest : public testing_support::EngineTest {};

TEST_F(CameraRigTest, TheRigMadeFromItsTemplateFollowsTheTargetInItsOwnThirdPersonMode) {
    GameObject* hero = nullptr;
    GameObject* rig = nullptr;
    // The pointers are captured by reference, so they are filled in once the scene has been built
    // and can be checked after the load.
    camera_test::LoadBuilt("RigTest", [&] {
        hero = GameObject::Create("Hero");
        hero->transform()->set_position(Vector3(5, 1, 7));
        rig = CameraRig::Create(hero->transform());
    });
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->name(), CameraInstance::RootName);
    EXPECT_FALSE(rig->isTemplate());
    CameraManager* manager = CameraManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->transform()->parent(), rig->transform());
    EXPECT_EQ(manager->CameraTarget.get(), hero->transform());
    // The start mode is the copy's, not the template's.
    auto* mode = dynamic_cast<ThirdPersonCameraMode*>(manager->GetCurrentCameraMode());
    // The cast also gives null when the current mode is of another class, so this checks the kind
    // of mode as well as its presence.
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->transform()->parent(), rig->transform());
    EXPECT_FALSE(mode->gameObject()->isTemplate());
    // The template itself stays untouched by the copy's target.
    GameObject* tmpl = platform::SceneFile::FindTemplate(CameraRig::TemplateName);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->GetComponentInChildren<CameraManager>(true)->CameraTarget.get(), nullptr);
}

}  // namespace
