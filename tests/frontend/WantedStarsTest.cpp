// The police's attention on the game screen: the view reads a standing as stars (or as the signed
// value), and in the generated city the stars at the top right follow crimes and the cooling after.
#include <gtest/gtest.h>

#include "frontend/CurrentRelationsView.h"
#include "frontend/HudLayout.h"
#include "npc/FactionsManager.h"
#include "npc/traffic/TrafficManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "tests/CityTest.h"
#include "tests/player/PlayerFixture.h"

using Game::Factions::FactionsManager;
using platform::GameObject;
using platform::Slider;

namespace {

class RelationsViewTest : public player_test::PlayerTest {
protected:
    // A view over two sliders of its own, woken after the standing is set.
    CurrentRelationsView* View(bool stars, Faction observed = Faction::Police) {
        GameObject* go = GameObject::Create("View");
        go->SetActive(false);
        auto* view = go->AddComponent<CurrentRelationsView>();
        view->RelationSlider = GameObject::Create("Main")->AddComponent<Slider>();
        view->RelationSubSlider = GameObject::Create("Sub")->AddComponent<Slider>();
        view->m_ClampInverted = stars;
        view->m_ObservedFaction = observed;
        go->SetActive(true);
        return view;
    }
};

TEST_F(RelationsViewTest, AStandingReadsAsWholeAndHalfStarsOrAsItself) {
    FactionsManager* factions = MakeFactions();
    struct Case {
        float police;
        bool stars;
        float main, sub;
    };
    for (const Case c : {Case{0.0f, true, 0.0f, 0.0f}, Case{-1.0f, true, 0.0f, 0.5f}, Case{-2.0f, true, 1.0f, 1.0f},
                         Case{-7.0f, true, 3.0f, 3.5f}, Case{-10.0f, true, 5.0f, 5.0f}, Case{-14.0f, true, 5.0f, 5.0f},
                         Case{4.0f, true, 2.0f, 2.0f}, Case{-7.0f, false, -7.0f, -7.0f}, Case{12.0f, false, 10.0f, 10.0f}}) {
        factions->m_RelationManager.GetPlayerRelations(Faction::Police).RelationValue = c.police;
        CurrentRelationsView* view = View(c.stars);
        EXPECT_FLOAT_EQ(view->RelationSlider->minValue(), c.stars ? 0.0f : -10.0f);
        EXPECT_FLOAT_EQ(view->RelationSlider->maxValue(), c.stars ? 5.0f : 10.0f);
        EXPECT_FLOAT_EQ(view->RelationSlider->value(), c.main) << c.police << (c.stars ? " as stars" : " as itself");
        EXPECT_FLOAT_EQ(view->RelationSubSlider->value(), c.sub) << c.police << (c.stars ? " as stars" : " as itself");
    }
}

TEST_F(RelationsViewTest, ItReadsTheStandingWhenEnabledAndWhenAskedNotBefore) {
    FactionsManager* factions = MakeFactions();
    CurrentRelationsView* view = View(true, Faction::Gang);
    factions->ChangePlayerRelations(Faction::Gang, -4.0f);
    EXPECT_FLOAT_EQ(view->RelationSlider->value(), 0.0f) << "a change alone is not seen";
    view->UpdateValues();
    EXPECT_FLOAT_EQ(view->RelationSlider->value(), 2.0f);
    factions->ChangePlayerRelations(Faction::Gang, -2.0f);
    view->gameObject()->SetActive(false);
    view->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(view->RelationSlider->value(), 3.0f) << "showing the view again reads it";
}

class WantedStarsInCityTest : public testing_support::CityTest {
protected:
    Slider* Bar(const char* name) const {
        platform::GameObject* stars = platform::GameObject::Find(HudLayout::WantedStarsName);
        if (!stars) return nullptr;
        platform::Transform* t = stars->transform()->Find(name);
        return t ? t->gameObject()->GetComponent<Slider>() : nullptr;
    }
    // How much of the row the whole stars' fill covers, 0 to 1.
    float Shown() const {
        Slider* s = Bar("Stars");
        auto* fill = s ? dynamic_cast<platform::RectTransform*>(s->fillRect.get()) : nullptr;
        return fill ? fill->anchorMax().x - fill->anchorMin().x : -1.0f;
    }
};

TEST_F(WantedStarsInCityTest, TheStarsFollowThePlayersCrimesAndTheCoolingAfter) {
    Slider* whole = Bar("Stars");
    Slider* half = Bar("HalfStars");
    ASSERT_TRUE(whole && half) << "the HUD shows the wanted stars";
    EXPECT_FLOAT_EQ(whole->value(), 0.0f);
    EXPECT_FLOAT_EQ(Shown(), 0.0f);
    FactionsManager* factions = FactionsManager::Instance();
    // No police cars: their officers would shoot the standing hero dead, and his death clears the stars.
    Game::Traffic::TrafficManager::Instance().CopsPerStar = 0;
    for (int i = 0; i < 5; ++i) factions->CommitedACrime();
    Frame();
    EXPECT_FLOAT_EQ(whole->value(), 2.0f) << "five crimes: two stars";
    EXPECT_FLOAT_EQ(half->value(), 2.5f) << "and half of the third";
    EXPECT_NEAR(Shown(), 0.4f, 1e-4f);
    // 20 s after the last crime the police cool by half a point a second.
    Run(19.0f);
    EXPECT_FLOAT_EQ(whole->value(), 2.0f);
    Run(12.0f);
    EXPECT_FLOAT_EQ(factions->GetPlayerRelationsValue(Faction::Police), 0.0f);
    EXPECT_FLOAT_EQ(whole->value(), 0.0f) << "the stars go as the police forget";
    EXPECT_FLOAT_EQ(half->value(), 0.0f);
}

}  // namespace
