/*
 * Checks which events move a changed money counter from memory into the stored profile. A gain too
 * small to be written at once is made first, one occasion then happens, and the stored number is
 * compared with the one in memory. Two further tests pin what goes with those moments: a weapon is
 * released before a quit writes the counter, and leaving the GamePlay scene drops the listeners.
 * The starting scene is loaded before the gain, so that load has no part in the result.
 */
#include <string>
#include <vector>

#include "foundation/BaseProfile.h"
#include "frontend/UIGame.h"
#include "player/PlayerManager.h"
#include "tests/player/PlayerFixture.h"
#include "weapons/WeaponController.h"

using player_test::PlayerTest;
using T = PlayerInfoType;

namespace {

// Asks for the key first, so an absent counter gives -1 and cannot be mistaken for a stored 0.
int StoredMoney() {
    const std::string name = PlayerInfoManager::ProfileName(T::Money);
    return BaseProfile::HasKey(name) ? BaseProfile::GetValue<int>(name) : -1;
}

// Records what the profile held when the quit released the weapon.
class RecordingWeaponController : public WeaponController {
public:
    // Not owned; must point at a live vector before the quit, because the override writes through
    // it unchecked.
    std::vector<int>* seen = nullptr;
    void Deinitialization() override { seen->push_back(StoredMoney()); }
};

enum class Occasion { PauseOn, PauseOff, Quit, PausePanel, UnloadGamePlay, UnloadOther };

struct SaveCase {
    const char* name;
    Occasion occasion;
    bool saves;
};

// GoogleTest finds this by argument lookup and prints the case's name when a case fails.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class PlayerCounterSaves : public PlayerTest, public ::testing::WithParamInterface<SaveCase> {};

}  // namespace

TEST_P(PlayerCounterSaves, BelowThresholdGainIsWrittenOnlyOnSaveOccasions) {
    const SaveCase c = GetParam();
    // The scene builds a UIGame because the PausePanel case calls Pause() through its Instance().
    platform::SceneManager::RegisterScene("GamePlay", [] { platform::GameObject::Create("UI")->AddComponent<Game::UI::UIGame>(); });
    platform::SceneManager::RegisterScene("Other", [] {});
    auto* info = MakeInfo();
    platform::SceneManager::LoadScene(c.occasion == Occasion::UnloadOther ? "Other" : "GamePlay");
    Frame();
    Frame();
    info->ChangeInfoValue(T::Money, 400, false);  // below the threshold of 1000
    ASSERT_EQ(StoredMoney(), 0);

    switch (c.occasion) {
        case Occasion::PauseOn: engine().SendApplicationPause(true); break;
        case Occasion::PauseOff: engine().SendApplicationPause(false); break;
        case Occasion::Quit: engine().Quit(); break;
        case Occasion::PausePanel: Game::UI::UIGame::Instance()->Pause(); break;
        // Both cases take the same steps; what differs is the scene being left, which was picked
        // by the first load.
        case Occasion::UnloadGamePlay:
        case Occasion::UnloadOther:
            platform::SceneManager::RegisterScene("Next", [] {});
            platform::SceneManager::LoadScene("Next");
            Frame();
            break;
    }
    // The stored number tells the cases apart; the one in memory is 400 whether or not a save
    // happened.
    EXPECT_EQ(StoredMoney(), c.saves ? 400 : 0);
    EXPECT_EQ(PlayerInfoManager::Money(), 400);
}

INSTANTIATE_TEST_SUITE_P(Occasions, PlayerCounterSaves,
                         ::testing::Values(SaveCase{"PauseOn", Occasion::PauseOn, true},
                                           SaveCase{"PauseOff", Occasion::PauseOff, false},
                                           SaveCase{"Quit", Occasion::Quit, true},
                                           SaveCase{"PausePanel", Occasion::PausePanel, true},
                                           SaveCase{"UnloadGamePlay", Occasion::UnloadGamePlay, true},
                                           SaveCase{"UnloadOther", Occasion::UnloadOther, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, QuitReleasesDefaultWeaponBeforeSaving) {
    auto* info = MakeInfo();
    std::vector<int> seen;
    auto* pm = Make<PlayerManager>("Players");
    auto* wc = Make<RecordingWeaponController>("Weapons");
    wc->seen = &seen;
    pm->DefaultWeaponController = wc;
    Frame();
    info->ChangeInfoValue(T::Money, 250, false);
    engine().Quit();
    // The weapon saw the old 0 while 250 was in memory, so its release ran before the write.
    EXPECT_EQ(seen, (std::vector<int>{0}));
    EXPECT_EQ(StoredMoney(), 250);
}

TEST_F(PlayerTest, UnloadOfGamePlayEmptiesListeners) {
    platform::SceneManager::RegisterScene("GamePlay", [] {});
    platform::SceneManager::RegisterScene("Next", [] {});
    auto* info = MakeInfo();
    platform::SceneManager::LoadScene("GamePlay");
    Frame();
    std::vector<int> heard;
    info->AddOnValueChangedEvent(T::Gems, [&](int v) { heard.push_back(v); });
    info->ChangeInfoValue(T::Gems, 3, false);
    platform::SceneManager::LoadScene("Next");
    Frame();
    // Gems go from 3 to 7 here, yet the listener's record stays at the single 3.
    info->ChangeInfoValue(T::Gems, 4, false);
    EXPECT_EQ(heard, (std::vector<int>{3}));
    // Received gems are no longer counted once the scene's own listener went with the lists.
    EXPECT_EQ(PlayerInfoManager::AllRecievedGems(), 3);
}
