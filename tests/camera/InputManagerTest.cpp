/*
 * Checks the manager's table of input slots by calling its refresh by hand, mostly with a preset
 * whose writes the test decides. On a refresh the current preset writes its slots, and its own
 * setting decides whether the valid flags are cleared for it. A typed read gives the stored value
 * of a valid slot and the caller's default for an invalid one. Disabled slots refuse writes, and a
 * changed preset wish is taken up at the next refresh.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <variant>

#include "camera/CameraInstance.h"
#include "camera/InputManager.h"
#include "camera/ThirdPersonInput.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Writes the slots it is told to, so a test sees what the manager does between refreshes.
class ScriptedInput : public GameInput {
public:
    InputPreset preset = InputPreset::Custom;
    bool writeJump = false;
    Vector2 move;
    int updates = 0;
    InputPreset PresetType() const override { return preset; }
    void UpdateInput(InputArray& inputs) override {
        ++updates;
        // When the flag is off the slot is not written at all, which differs from writing false:
        // only a write makes a slot valid.
        if (writeJump) SetInput(inputs, InputType::Jump, true);
        SetInput(inputs, InputType::Move, move);
    }
};

class InputManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputEvents::Reset();
    }
    // Puts both presets on the object before the manager, so that they are there for it to find.
    InputManager* MakeManager(InputPreset wanted = InputPreset::Custom) {
        GameObject* go = GameObject::Create("CameraInput");
        scripted = go->AddComponent<ScriptedInput>();
        third = go->AddComponent<ThirdPersonInput>();
        // The wanted preset is scene data set before the manager wakes.
        auto* m = go->AddComponent<InputManager>();
        if (wanted != m->InputPreset) {
            m->InputPreset = wanted;
            // The field alone would wait for the next refresh; this call makes the preset current
            // at once, before a test runs its first update.
            m->SetInputPreset(wanted);
        }
        return m;
    }
    ScriptedInput* scripted = nullptr;
    ThirdPersonInput* third = nullptr;
};

TEST_F(InputManagerTest, CreationBuildsTwentyFourTypedEnabledInvalidSlots) {
    InputManager* m = MakeManager(InputPreset::ThirdPerson);
    EXPECT_EQ(InputManager::Instance(), m);
    EXPECT_EQ(m->GetInputPresetCurrent(), third);
    EXPECT_EQ(m->GameInputs().size(), 2u);
    const InputArray& table = m->GetInputArray();
    for (int i = 0; i < kInputTypeCount; ++i) {
        // The table is indexed by the enum's number, so each slot's type must equal its position.
        EXPECT_EQ(static_cast<int>(table[static_cast<size_t>(i)].Type), i);
        EXPECT_FALSE(table[static_cast<size_t>(i)].Valid);
        EXPECT_TRUE(table[static_cast<size_t>(i)].Enabled);
    }
    EXPECT_FALSE(m->IsValid);
}

TEST_F(InputManagerTest, EachRefreshClearsTheValidFlagsSoOnlyThisFramesWritesCount) {
    InputManager* m = MakeManager();
    scripted->writeJump = true;
    m->GameUpdate();
    EXPECT_TRUE(m->IsValid);
    EXPECT_TRUE(m->GetInput<bool>(InputType::Jump, false));
    scripted->writeJump = false;
    m->GameUpdate();
    EXPECT_FALSE(m->GetInput(InputType::Jump).Valid);
    EXPECT_FALSE(m->GetInput<bool>(InputType::Jump, false));
    EXPECT_TRUE(m->GetInput<bool>(InputType::Jump, true));  // the default stands for an invalid slot
}

TEST_F(InputManagerTest, WithoutResetASlotKeepsItsLastValue) {
    InputManager* m = MakeManager();
    // The setting belongs to the preset and not to the manager, so each preset can choose whether
    // old values survive.
    scripted->set_ResetInputArray(false);
    scripted->writeJump = true;
    m->GameUpdate();
    scripted->writeJump = false;
    m->GameUpdate();
    EXPECT_TRUE(m->GetInput<bool>(InputType::Jump, false));
}

TEST_F(InputManagerTest, DisabledSlotIgnoresWritesAndKeepsItsFlagAndValue) {
    InputManager* m = MakeManager();
    scripted->move = Vector2(1.0f, 0.0f);
    m->GameUpdate();
    m->EnableInputGroup(InputGroup::CameraMove, false);
    scripted->move = Vector2(0.0f, 1.0f);
    // Without this the second refresh would clear the valid flag, and the read would give the
    // default zero vector instead of the kept (1, 0).
    scripted->set_ResetInputArray(false);
    m->GameUpdate();
    EXPECT_EQ(m->GetInput<Vector2>(InputType::Move, Vector2()), Vector2(1.0f, 0.0f));
    // Reset clears the flag even of a disabled slot; writes still bounce off.
    scripted->set_ResetInputArray(true);
    m->GameUpdate();
    EXPECT_FALSE(m->GetInput(InputType::Move).Valid);
    m->EnableInputGroup(InputGroup::CameraMove, true);
    // Enabling writes nothing by itself; the slot gets (0, 1) only from this refresh.
    m->GameUpdate();
    EXPECT_EQ(m->GetInput<Vector2>(InputType::Move, Vector2()), Vector2(0.0f, 1.0f));
}

TEST_F(InputManagerTest, GroupsSwitchTheirSlotRanges) {
    struct Case {
        InputGroup group;
        int first, last;  // the slots switched off; -1 for none
    };
    // Both ends are inclusive. Slot 23 is in neither of the smaller groups and goes off only with
    // All. The pair -1, -1 matches no index, which also covers the number 7 that is no known
    // group: it must change nothing.
    for (Case c : {Case{InputGroup::CameraMove, 0, 5}, Case{InputGroup::Character, 6, 22}, Case{InputGroup::All, 0, 23},
                   Case{InputGroup::None, -1, -1}, Case{static_cast<InputGroup>(7), -1, -1}}) {
        InputManager* m = MakeManager();
        m->EnableInputGroup(c.group, false);
        for (int i = 0; i < kInputTypeCount; ++i) {
            bool off = i >= c.first && i <= c.last;
            EXPECT_EQ(m->GetInput(static_cast<InputType>(i)).Enabled, !off)
                << "group " << static_cast<int>(c.group) << " slot " << i;
        }
        // Clears the scene, so the next case starts with a new manager whose slots are all
        // enabled; the old pointer must not be used after this.
        engine().Reset();
    }
}

TEST_F(InputManagerTest, AWantedPresetWithoutComponentKeepsThePreviousOne) {
    InputManager* m = MakeManager(InputPreset::ThirdPerson);
    // No such preset is on the object. The current one stays, and the wish is put back too, so the
    // field goes on naming what is really in use.
    m->SetInputPreset(InputPreset::RTS);
    EXPECT_EQ(m->GetInputPresetCurrent(), third);
    EXPECT_EQ(m->InputPreset, InputPreset::ThirdPerson);
    // A changed wanted preset takes effect at the next refresh.
    m->InputPreset = InputPreset::Custom;
    EXPECT_EQ(m->GetInputPresetCurrent(), third);
    m->GameUpdate();
    EXPECT_EQ(m->GetInputPresetCurrent(), scripted);
    // The new preset is already asked in the refresh that switches to it, and was not asked
    // before.
    EXPECT_EQ(scripted->updates, 1);
}

TEST_F(InputManagerTest, CallerErrorsAreThrownNotConverted) {
    InputManager* m = MakeManager();
    // Makes the slot valid and holding a bool, so the wrong type asked for below meets a real
    // value.
    scripted->writeJump = true;
    m->GameUpdate();
    EXPECT_THROW(m->GetInput<Vector2>(InputType::Jump, Vector2()), std::bad_variant_access);
    // The last slot is 23, so 24 and -1 lie just outside the two ends.
    EXPECT_THROW(m->GetInput(static_cast<InputType>(24)), std::out_of_range);
    EXPECT_THROW(m->GetInput<bool>(static_cast<InputType>(-1), false), std::out_of_range);
}

TEST_F(InputManagerTest, OnDemandManagerUnderTheCameraRootWorksWithTheDefaultPreset) {
    // No manager exists yet, so this call has to build one, together with its parent and a preset.
    InputManager* m = InputManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject()->name(), "CameraInput");
    EXPECT_EQ(m->transform()->parent()->gameObject(), CameraInstance::GetCameraRoot());
    EXPECT_EQ(CameraInstance::GetCameraRoot()->name(), "GameCamera");
    ASSERT_NE(m->GetInputPresetCurrent(), nullptr);
    EXPECT_EQ(m->GetInputPresetCurrent()->PresetType(), InputPreset::ThirdPerson);
    // The press reaches the slot through the real third person preset, which shows that the
    // manager built on demand is wired up.
    VirtualInput::Press("Jump");
    m->GameUpdate();
    EXPECT_TRUE(m->GetInput<bool>(InputType::Jump, false));
    // A second request must find the same manager and not build another.
    EXPECT_EQ(InputManager::Instance(), m);
}

}  // namespace
