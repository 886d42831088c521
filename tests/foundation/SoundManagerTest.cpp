#include <gtest/gtest.h>

#include "foundation/BaseProfile.h"
#include "foundation/SoundManager.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/TestSupport.h"

using Game::Managers::SoundManager;

class SoundManagerStoreTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::PlayerPrefs::OpenInMemory();
    }
};

TEST_F(SoundManagerStoreTest, VolumesAreStoredAsTypedValues) {
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.5f);
    sm.SetMusicValue(0.25f);
    EXPECT_EQ(platform::PlayerPrefs::GetString("v1_3_SoundVolume"), R"({"$content":0.5,"$type":"System.Double"})");
    EXPECT_EQ(platform::PlayerPrefs::GetString("v1_3_MusicVolume"), R"({"$content":0.25,"$type":"System.Single"})");
    EXPECT_FLOAT_EQ(BaseProfile::SoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(BaseProfile::MusicVolume(), 0.25f);
    // A mute change writes the unchanged value again.
    platform::PlayerPrefs::DeleteKey("v1_3_SoundVolume");
    sm.set_GameSoundMuted(true);
    sm.set_GameSoundMuted(false);
    EXPECT_FLOAT_EQ(BaseProfile::SoundVolume(), 0.5f);
}
