#include <gtest/gtest.h>

#include "foundation/BaseProfile.h"
#include "foundation/SoundManager.h"
#include "platform/store/SettingsStore.h"
#include "tests/TestSupport.h"

using Game::Managers::SoundManager;

class SoundManagerStoreTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::SettingsStore::OpenInMemory();
    }
};

TEST_F(SoundManagerStoreTest, VolumesAreStoredAsTypedValues) {
    SoundManager& sm = SoundManager::instance();
    sm.SetSoundValue(0.5f);
    sm.SetMusicValue(0.25f);
    EXPECT_EQ(platform::SettingsStore::GetString("v1_3_SoundVolume"), R"({"$content":0.5,"$type":"System.Double"})");
    EXPECT_EQ(platform::SettingsStore::GetString("v1_3_MusicVolume"), R"({"$content":0.25,"$type":"System.Single"})");
    EXPECT_FLOAT_EQ(BaseProfile::SoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(BaseProfile::MusicVolume(), 0.25f);
    // A mute change writes the unchanged value again.
    platform::SettingsStore::DeleteKey("v1_3_SoundVolume");
    sm.set_GameSoundMuted(true);
    sm.set_GameSoundMuted(false);
    EXPECT_FLOAT_EQ(BaseProfile::SoundVolume(), 0.5f);
}
