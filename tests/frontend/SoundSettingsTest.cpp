// The settings screen's sound switches: switching on at volume 0 gives half volume and brings the
// slider along, switching off silences, moves the slider to 0 and turns every switch of the kind off.
#include <gtest/gtest.h>

#include "foundation/SoundManager.h"
#include "frontend/ScreenLayouts.h"
#include "frontend/SoundButtonToggle.h"
#include "frontend/UIMenu.h"
#include "platform/scene/GameObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "tests/TestSupport.h"

using namespace platform;
using Game::Managers::SoundManager;

namespace {

class SoundSettingsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        SoundManager& sound = SoundManager::instance();
        soundBefore_ = sound.GetSoundValue();
        musicBefore_ = sound.GetMusicValue();
    }
    void TearDown() override {
        SoundManager::instance().SetSoundValue(soundBefore_);
        SoundManager::instance().SetMusicValue(musicBefore_);
        EngineTest::TearDown();
        SettingsStore::OpenInMemory();
    }
    Transform* Settings() {
        GameObject* ui = Game::UI::ScreenLayouts::BuildMenu(false);
        Frame();
        // Through the menu's SETTINGS button, as a player opens it.
        auto* menu = ui->GetComponentInChildren<Game::UI::UIMenu>();
        EXPECT_NE(menu, nullptr);
        if (menu) menu->OnSettingsScreen();
        Frame();
        Transform* screen = ui->transform()->Find("Canvas/Menu/MenuPanel/SettingsScreen");
        EXPECT_TRUE(screen && screen->gameObject()->activeInHierarchy());
        return screen;
    }
    static float KnobX(SoundButtonToggle* s) { return static_cast<RectTransform*>(s->Slider->transform())->anchoredPosition().x; }
    float soundBefore_ = 1.0f, musicBefore_ = 1.0f;
};

TEST_F(SoundSettingsTest, SwitchingMusicOnAtNoVolumeGivesHalfAndTheSliderFollows) {
    SoundManager& sound = SoundManager::instance();
    sound.SetMusicValue(0.0f);
    Transform* screen = Settings();
    ASSERT_NE(screen, nullptr);
    auto* music = screen->Find("MusicVolumeSwitch")->GetComponent<SoundButtonToggle>();
    auto* toggle = music->GetComponent<Toggle>();
    Slider* slider = screen->Find("MusicVolume")->GetComponent<Slider>();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FLOAT_EQ(KnobX(music), SoundButtonToggle::kKnobOff);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    ASSERT_TRUE(toggle->Click());
    EXPECT_FLOAT_EQ(sound.GetMusicValue(), 0.5f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    // The knob slides over in half a second.
    Run(0.6f);
    EXPECT_FLOAT_EQ(KnobX(music), SoundButtonToggle::kKnobOn);
    // Moving the slider to 0 elsewhere turns the switch off.
    slider->set_value(0.0f);
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(SoundSettingsTest, SwitchingSoundOffSilencesItDropsTheSliderAndTurnsEverySoundSwitchOff) {
    SoundManager& sound = SoundManager::instance();
    sound.SetSoundValue(0.8f);
    Transform* screen = Settings();
    ASSERT_NE(screen, nullptr);
    auto* switchOnScreen = screen->Find("SoundVolumeSwitch")->GetComponent<Toggle>();
    Slider* slider = screen->Find("SoundVolume")->GetComponent<Slider>();
    // A second switch of the same kind elsewhere.
    GameObject* other = GameObject::Create("OtherSwitch");
    other->SetActive(false);
    auto* otherToggle = other->AddComponent<Toggle>();
    other->AddComponent<SoundButtonToggle>()->Type = SoundManager::SoundType::Sound;
    other->SetActive(true);
    Frame();
    EXPECT_TRUE(switchOnScreen->isOn());
    EXPECT_TRUE(otherToggle->isOn());
    ASSERT_TRUE(switchOnScreen->Click());
    EXPECT_FLOAT_EQ(sound.GetSoundValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EXPECT_FALSE(otherToggle->isOn());
    EXPECT_FLOAT_EQ(sound.GetMusicValue(), musicBefore_) << "the music keeps its volume";
    // Back on: the volume it had is gone, so half.
    ASSERT_TRUE(switchOnScreen->Click());
    EXPECT_FLOAT_EQ(sound.GetSoundValue(), 0.5f);
    EXPECT_TRUE(otherToggle->isOn());
}

}  // namespace
