// Help offers in the city: a hard moment shows the watch-ad offer on the yes/no panel (the game
// pauses), one offer per interval, a "no" or a video that never comes gives nothing, and each kind
// applies its own help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/HelpfullAdsManager.h"
#include "frontend/InGameLogManager.h"
#include "frontend/UniversalYesNoPanel.h"
#include "platform/core/Exception.h"
#include "platform/scene/Time.h"
#include "platform/store/SettingsStore.h"
#include "player/Player.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/GamePlaySupport.h"

using namespace Game::GlobalComponent::HelpfulAds;

namespace {

// Drives the help manager in the loaded scene the way play does: a drop in health or a direct
// OfferAssistance call opens the yes/no panel, and the test presses its buttons. The answers come
// back through a callback, while IsReady tells whether the last request was let through. Other
// tests skip the panel and call HelpAccepted on one kind of help, then look at the player's
// health, the balances and the in-game log. The last test needs no scene and checks the default
// values of the kinds.
class HelpOffersTest : public testing_support::FreshGamePlayTest {
protected:
    void SetUp() override {
        FreshGamePlayTest::SetUp();
        Run(1.0f);
        help = HelpfullAdsManager::Instance();
        ASSERT_NE(help, nullptr) << "the city has a help manager";
        panel = UniversalYesNoPanel::Instance();
        ASSERT_NE(panel, nullptr);
        player = PlayerInteractionsManager::Player();
        ASSERT_NE(player, nullptr);
        // A panel left open by the scene would let the later checks for an open panel pass without
        // any offer.
        ASSERT_FALSE(panel->IsOpen());
    }
    // Formats the text just as the log does and wants an exact match, so a part of a line is not
    // enough. Both lists are searched because a message may still be waiting for its turn on
    // screen. Without a log the answer is false.
    bool Logged(MessageType type, const std::string& text) const {
        InGameLogManager* log = InGameLogManager::InstanceOrNull();
        if (!log) return false;
        const std::string line = InGameLogManager::Format(type, text);
        for (const auto* list : {&log->Waiting(), &log->Shown()})
            for (const auto& t : *list)
                if (t && t->text() == line) return true;
        return false;
    }
    HelpfullAdsManager* help = nullptr;
    UniversalYesNoPanel* panel = nullptr;
    Player* player = nullptr;
};

}  // namespace

TEST_F(HelpOffersTest, HealthBelowFiftyShowsTheOfferAndPausesAndNoLetsPlayGoOn) {
    // Change takes a difference, not a new value: from 100 this passes -60 and lands on 40, below
    // the limit of fifty.
    player->Health.Change(40.0f - player->Health.Current);
    ASSERT_TRUE(panel->IsOpen()) << "the heal offer is on the panel";
    EXPECT_EQ(panel->HeaderText->text(), "NEED HELP? WATCH AD");
    EXPECT_EQ(panel->MessageText->text(), help->GetAdsByType(HelpfullAdsType::Heal)->Message);
    EXPECT_EQ(help->PendingOffer(), help->GetAdsByType(HelpfullAdsType::Heal));
    EXPECT_TRUE(help->IsReady);
    EXPECT_EQ(platform::Time::timeScale(), 0.0f) << "the offer pauses the game";

    panel->NoClick();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_GT(platform::Time::timeScale(), 0.0f) << "play goes on";
    EXPECT_FLOAT_EQ(player->Health.Current, 40.0f) << "no help after a no";
}

TEST_F(HelpOffersTest, OneOfferPerIntervalAndADeclineAnswersFalse) {
    // Shortened before the first offer so that the 2.1 s run further down outlasts the interval.
    help->HelpTimerLength = 2.0f;
    std::vector<bool> answers;
    // Keeps each answer in order, so the length of the list also shows when a request got no
    // answer at all.
    auto record = [&answers](bool v) { answers.push_back(v); };
    help->OfferAssistance(HelpfullAdsType::FreeMoney, record);
    ASSERT_TRUE(panel->IsOpen());
    panel->NoClick();
    EXPECT_EQ(answers, std::vector<bool>{false}) << "a no answers false";

    // Too early: answered false at once, nothing shown.
    help->OfferAssistance(HelpfullAdsType::Heal, record);
    EXPECT_FALSE(help->IsReady);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    player->Health.Change(30.0f - player->Health.Current);
    EXPECT_FALSE(panel->IsOpen()) << "a second drop in the interval shows nothing";
    EXPECT_FALSE(help->IsReady);

    // Healed again, so the player's own step stops asking while the interval runs out.
    player->Health.Current = player->Health.Max;
    Run(2.1f);
    EXPECT_FALSE(panel->IsOpen());
    help->OfferAssistance(HelpfullAdsType::FreeMoney, record);
    EXPECT_TRUE(help->IsReady);
    EXPECT_TRUE(panel->IsOpen()) << "after the interval the next offer comes";

    // Yes: a desktop has no video, so no help and no answer; the interval starts all the same.
    const int money = PlayerInfoManager::Money();
    // The offer was accepted, yet the list stays at two answers, both from the refusals before it.
    panel->YesClick();
    Run(0.5f);
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(PlayerInfoManager::Money(), money);
    help->OfferAssistance(HelpfullAdsType::FreeMoney, record);
    EXPECT_FALSE(help->IsReady);
    // The third answer is the early refusal of this last request, given at once; it does not
    // belong to the accepted offer.
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(HelpOffersTest, AnOfferForAKindTheCityLacksRaisesAndShowsNothing) {
    // Caught by hand because the message is checked too, not just the type of the exception.
    try {
        help->OfferAssistance(HelpfullAdsType::None, nullptr);
        ADD_FAILURE() << "no error raised";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "HelpfullAds for None type not found!");
    }
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(HelpOffersTest, HealingLiftsADeadLowPlayerToOneThenAddsItsShare) {
    auto* heal = dynamic_cast<HealingAds*>(help->GetAdsByType(HelpfullAdsType::Heal));
    ASSERT_NE(heal, nullptr);
    heal->HealProcent = 0.25f;
    player->Health.Max = 200.0f;
    player->Health.Current = -5.0f;
    heal->HelpAccepted();
    // Health is first lifted from -5 to 1, then a quarter of the maximum is added: 1 + 0.25 x 200
    // = 51. Adding the share to -5 directly would give 45.
    EXPECT_FLOAT_EQ(player->Health.Current, 51.0f);
    // The share is logged as a percentage, 0.25 as 25, and the space at the end is part of the
    // text to match.
    EXPECT_TRUE(Logged(MessageType::HealthPack, "25% "));
}

TEST_F(HelpOffersTest, MoneyByGemsGrowsTheGemsOnlyAndMoneyWritesTheMirrorAndSaysSo) {
    auto* gems = dynamic_cast<MoneyAds*>(help->GetAdsByType(HelpfullAdsType::FreeGems));
    auto* money = dynamic_cast<MoneyAds*>(help->GetAdsByType(HelpfullAdsType::Money));
    ASSERT_NE(gems, nullptr);
    ASSERT_NE(money, nullptr);
    ASSERT_TRUE(gems->ByGems);
    ASSERT_FALSE(money->ByGems);
    // A marker that no payment here would write, so a mirror still at -7 was not touched by the
    // gems.
    platform::SettingsStore::SetInt("Money", -7);
    const int gemsBefore = PlayerInfoManager::Gems();
    const int moneyBefore = PlayerInfoManager::Money();
    gems->HelpAccepted();
    EXPECT_EQ(PlayerInfoManager::Gems(), gemsBefore + gems->AddedMoney);
    EXPECT_EQ(PlayerInfoManager::Money(), moneyBefore);
    EXPECT_EQ(platform::SettingsStore::GetInt("Money", 0), -7) << "gems leave the money mirror alone";
    EXPECT_FALSE(Logged(MessageType::Money, std::to_string(gems->AddedMoney)));

    money->HelpAccepted();
    EXPECT_EQ(PlayerInfoManager::Money(), moneyBefore + money->AddedMoney);
    // The stored value is the new balance, not the amount added, and it replaces the marker.
    EXPECT_EQ(platform::SettingsStore::GetInt("Money", 0), moneyBefore + money->AddedMoney);
    EXPECT_TRUE(Logged(MessageType::Money, std::to_string(money->AddedMoney)));
    // Checked again after the money was paid: the gems must still hold just their own earlier
    // gain.
    EXPECT_EQ(PlayerInfoManager::Gems(), gemsBefore + gems->AddedMoney);
}

TEST(HelpfulAdsKindsTest, DefaultsMatchTheirTypes) {
    EXPECT_EQ(HealingAds().HelpType(), HelpfullAdsType::Heal);
    EXPECT_FLOAT_EQ(HealingAds().HealProcent, 0.25f);
    EXPECT_EQ(TimeAds().HelpType(), HelpfullAdsType::Time);
    EXPECT_FLOAT_EQ(TimeAds().ProcentTime, 0.25f);
    EXPECT_EQ(SecondBreathAds().HelpType(), HelpfullAdsType::Stamina);
    EXPECT_FLOAT_EQ(SecondBreathAds().RecoveryProcent, 0.5f);
    EXPECT_EQ(RepairAds().HelpType(), HelpfullAdsType::VehicleRepair);
    EXPECT_FLOAT_EQ(RepairAds().RepairProcent, 0.5f);
    EXPECT_EQ(AmmoAds().HelpType(), HelpfullAdsType::Ammo);
    MoneyAds m;
    EXPECT_EQ(m.HelpType(), HelpfullAdsType::Money);
    EXPECT_EQ(m.AddedMoney, 300);
    EXPECT_FALSE(m.ByGems);
    // The other kinds are only checked for a fixed type, but this one answers with its AdsType
    // field, so the same class can serve both money and gems.
    m.AdsType = HelpfullAdsType::FreeGems;
    EXPECT_EQ(m.HelpType(), HelpfullAdsType::FreeGems);
}
