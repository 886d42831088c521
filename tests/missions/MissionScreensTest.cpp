// The mission complete panel, the mission panel, the arrow and the target marks, each on a small
// fixture of its own parts.
#include <gtest/gtest.h>

#include <cmath>

#include "economy/GameItem.h"
#include "economy/ItemsManager.h"
#include "foundation/GameplayUtils.h"
#include "frontend/UIMarkManager.h"
#include "missions/QwestCompletePanel.h"
#include "missions/QwestPanel.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "tests/missions/MissionFixture.h"

namespace missions_test {
namespace {

using platform::Vector3;

// ---- The complete panel ----

class CompletePanelTest : public MissionTest {
public:
    // The panel is put together on an inactive object and switched on last, so it never becomes
    // active with a part missing.
    void SetUp() override {
        MissionTest::SetUp();
        GameObject* go = GameObject::Create("CompletePanel");
        go->SetActive(false);
        panel = go->AddComponent<QwestCompletePanel>();
        panel->CanvasGroup = go->AddComponent<platform::CanvasGroup>();
        panel->MissionAccomplishPanel = Rect(go, "Banner");
        panel->MissionCompletePanel = Rect(go, "Complete");
        panel->ContentContainer = Rect(panel->MissionCompletePanel->gameObject(), "Content");
        panel->HeaderText = Rect(go, "Header")->gameObject()->AddComponent<platform::Text>();
        // Two line templates are built, one with text alone and one with an image too. ImageSample
        // stays null on the first, and Shown() tells the two kinds apart by that.
        for (bool image : {false, true}) {
            platform::RectTransform* sample = Rect(go, image ? "ImageLine" : "TextLine");
            auto* content = sample->gameObject()->AddComponent<QwestCompleteLineContent>();
            content->TextSample = Rect(sample->gameObject(), "Text")->gameObject()->AddComponent<platform::Text>();
            if (image) content->ImageSample = Rect(sample->gameObject(), "Image")->gameObject()->AddComponent<platform::Image>();
            // The templates are inactive themselves and sit outside the content container, so
            // Shown() does not count them as lines.
            sample->gameObject()->SetActive(false);
            (image ? panel->LineWithImageSample : panel->LineWithTextSample) = sample;
        }
        auto* bar = Rect(go, "Bar")->gameObject()->AddComponent<platform::Slider>();
        panel->expSlider = bar;
        // Both halves start hidden, so a test that finds one of them active knows that the panel
        // switched it on.
        panel->MissionCompletePanel->gameObject()->SetActive(false);
        panel->MissionAccomplishPanel->gameObject()->SetActive(false);
        go->SetActive(true);
    }
    // Some tests end with the game paused on purpose. The time scale is global, so the game is
    // resumed here for the next test.
    void TearDown() override {
        GameplayUtils::ResumeGame();
        MissionTest::TearDown();
    }
    static platform::RectTransform* Rect(GameObject* parent, const std::string& name) {
        GameObject* child = GameObject::Create(name);
        auto* rt = child->AddComponent<platform::RectTransform>();
        rt->SetParent(parent->transform(), false);
        return rt;
    }
    // Reads the lines in container order and puts "[image] " before those that have a picture. It
    // does not look at whether a line is active, so a line left over from an earlier show would
    // turn up in the result.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < panel->ContentContainer->childCount(); ++i)
            if (auto* l = panel->ContentContainer->GetChild(i)->gameObject()->GetComponent<QwestCompleteLineContent>()) {
                std::string text = l->TextSample->text();
                if (l->ImageSample) text = "[image] " + text;
                out.push_back(text);
            }
        return out;
    }
    QwestCompletePanel* panel = nullptr;
};

TEST_F(CompletePanelTest, TheLinesFollowTheRewardsOrderAndItsKind) {
    struct Case {
        int money, experience;
        bool gems, transformer;
        int vip;
        std::vector<std::string> lines;
    };
    // With vip 0 a line has no bonus part. With vip 1 the two 10.0 arguments add a tenth: 500
    // money reads "+500 + 50 $!" and 100 experience "+100 + 10 EXP!". Gems get no bonus, so 30
    // stays "+30 gems!", and an amount of 0 gives no line.
    const Case cases[] = {
        {1000, 200, false, false, 0, {"+1000 $!", "+200 EXP!"}},
        {30, 0, true, false, 1, {"+30 gems!"}},
        {500, 0, false, true, 0, {}},
        {500, 0, false, true, 1, {"+500 + 50 EXP!"}},
        {500, 100, false, false, 1, {"+500 + 50 $!", "+100 + 10 EXP!"}},
        {0, 0, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        UniversalReward r;
        r.MoneyReward = c.money;
        r.ExperienceReward = c.experience;
        r.RewardInGems = c.gems;
        EXPECT_EQ(QwestCompletePanel::RewardLines(r, c.transformer, c.vip, 10.0f, 10.0f), c.lines) << c.money << " " << c.transformer << " " << c.vip;
    }
}

TEST_F(CompletePanelTest, AfterTheBannerThePanelListsTheRewardAndHoldsTheGameUntilItIsClosed) {
    // The factions manager is created for its effect on the scene. The cast to void just keeps the
    // compiler from warning about the unused pointer.
    Game::Factions::FactionsManager* factions = MakeFactions();
    (void)factions;
    UniversalReward r;
    r.MoneyReward = 1000;
    r.ExperienceReward = 200;
    // The sign alone decides the wording of a relation line: 5.0 gives "+Police respect", -1.0
    // gives "-Gang respect", and 0.0 gives no line at all.
    r.RelationRewards = {FactionRelationReward{Faction::Police, 5.0f}, FactionRelationReward{Faction::Gang, -1.0f},
                         FactionRelationReward{Faction::Mafia, 0.0f}};
    panel->ShowCompletedQwestInfo("Mission complete", r);
    EXPECT_TRUE(panel->MissionAccomplishPanel->gameObject()->activeSelf()) << "the banner plays first";
    EXPECT_FALSE(panel->MissionCompletePanel->gameObject()->activeSelf());
    // Goes straight to what follows the banner, so the test does not have to play it. The call
    // hides the banner, fills the lines and opens the reward half.
    panel->ShowMissionCompleteNow();
    EXPECT_FALSE(panel->MissionAccomplishPanel->gameObject()->activeSelf());
    EXPECT_TRUE(panel->MissionCompletePanel->gameObject()->activeSelf());
    EXPECT_EQ(panel->HeaderText->text(), "Mission complete");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"+1000 $!", "+200 EXP!", "+Police respect", "-Gang respect"}));
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    // True means that the panel itself stopped the game. Hiding relies on this to decide whether
    // it may let time run again.
    EXPECT_TRUE(panel->TimeWasFreezed());

    // A second show replaces the lines.
    UniversalReward gems;
    gems.MoneyReward = 30;
    gems.RewardInGems = true;
    // The first reward is still open here, and no frame runs before the lines are read again. The
    // old lines must therefore leave the container at once, not at the end of the frame.
    panel->ShowCompletedQwestInfo("Achievment unlocked", gems);
    panel->ShowMissionCompleteNow();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"+30 gems!"}));

    // Hiding is given two frames to finish before the panel, the time scale and the alpha are
    // checked.
    panel->HideQwestInfo();
    Frame();
    Frame();
    EXPECT_FALSE(panel->RewardShown());
    EXPECT_FALSE(panel->MissionCompletePanel->gameObject()->activeSelf());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f) << "it resumes the pause it made";
    // An alpha left below 1 would carry over to the next show and make it faint.
    EXPECT_EQ(panel->CanvasGroup->alpha(), 1.0f);
}

TEST_F(CompletePanelTest, AnEmptyRewardEndsAfterTheBannerAndAPauseNotItsOwnStays) {
    // A default reward yields no lines, so there is nothing to open after the banner: the reward
    // half stays hidden and the game is not paused.
    panel->ShowCompletedQwestInfo("Mission complete", UniversalReward{});
    panel->ShowMissionCompleteNow();
    EXPECT_FALSE(panel->MissionCompletePanel->gameObject()->activeSelf());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);

    // The pause is made before the panel opens, so the panel finds time already stopped and does
    // not count the pause as its own.
    GameplayUtils::PauseGame();
    UniversalReward r;
    r.ExperienceReward = 10;
    panel->ShowCompletedQwestInfo("Mission complete", r);
    panel->ShowMissionCompleteNow();
    EXPECT_FALSE(panel->TimeWasFreezed());
    panel->HideQwestInfo();
    Frame();
    Frame();
    EXPECT_EQ(platform::Time::timeScale(), 0.0f) << "the game paused by someone else stays paused";
}

// Here the time scale is set by hand in place of a dialog. The panel opens during a pause that is
// not its own, and must hold the game by itself once that pause ends.
TEST_F(CompletePanelTest, ShownOverADialogsPauseItTakesThePauseOverWhenTheDialogEnds) {
    platform::Time::set_timeScale(0.0f);
    UniversalReward r;
    r.MoneyReward = 10;
    panel->ShowCompletedQwestInfo("Mission complete", r);
    panel->ShowMissionCompleteNow();
    EXPECT_FALSE(panel->TimeWasFreezed()) << "paused already";
    // The dialog closes and lets the game go: the panel holds it again, and lets it go when hidden.
    platform::Time::set_timeScale(1.0f);
    // In this frame the panel finds time running while its reward is open, stops it again and from
    // then on owns the pause. Without that, the game would play on behind the open panel.
    Frame();
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    EXPECT_TRUE(panel->TimeWasFreezed());
    panel->HideQwestInfo();
    Frame();
    Frame();
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
}

TEST_F(CompletePanelTest, AnItemRewardShowsOneImageLine) {
    // Item 77 has to be known before the reward is shown, since its line carries the item's name.
    // Money and experience are 0 and add nothing, so the image line stands alone.
    RegisterCartridges();
    UniversalReward r;
    r.ItemRewardID = 77;
    panel->ShowCompletedQwestInfo("Mission complete", r);
    panel->ShowMissionCompleteNow();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"[image] Cartridges"}));
}

TEST_F(CompletePanelTest, TheBarStartsAtTheExperienceBeforeTheRewardAndStopsAtTheRewardAmount) {
    // The player starts with 100, and the reward of 300 brings the total to 400. The bar reads 105
    // straight after the reward, which is the old 100 and a first step of 5, and it comes to rest
    // at 300, not at 400.
    info->SetInfoValue(PlayerInfoType::Experience, 100);
    UniversalReward r;
    r.ExperienceReward = 300;
    // The panel is never shown in this test: giving the reward is enough to set the bar moving.
    r.GiveReward();
    EXPECT_EQ(PlayerInfoManager::Experience(), 400);
    EXPECT_NEAR(panel->expSlider->value(), 105.0f, 1e-3f) << "from the old experience, one step up at once";
    EXPECT_NEAR(panel->expSlider->maxValue(), static_cast<float>(levels->CalculateExpForLvl(PlayerInfoManager::Level(), levels->ExpForFirstLevel)),
                1e-3f);
    // From 105 to 300 there are 39 more steps of 5. The 100 frames run well past that, so the
    // check also proves that the bar stops there.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_NEAR(panel->expSlider->value(), 300.0f, 1e-3f) << "up to the reward, not the old value plus it";
}

TEST_F(CompletePanelTest, AMissionWithThePanelShowsItAndOneWithoutAPanelStillResolves) {
    GameEventManager* hub = MakeHub([](GameObject*) {});
    auto q = ProbeMission("Q", 1);
    q->ShowQwestCompletePanel = true;
    q->Rewards.MoneyReward = 5;
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    // Moving to a null task ends the mission, which is the quickest way to its completion and its
    // panel.
    q->MoveToTask(nullptr);
    EXPECT_TRUE(panel->MissionAccomplishPanel->gameObject()->activeSelf());

    // The panel is destroyed at once, not at the end of the frame, so the second mission already
    // completes without one.
    platform::Object::DestroyImmediate(panel->gameObject());
    auto other = ProbeMission("Other", 1);
    other->ShowQwestCompletePanel = true;
    hub->PlaceQuestOnMap(other);
    hub->StartQwest(other);
    other->MoveToTask(nullptr);
    EXPECT_TRUE(QwestProfile::QwestStatus().ContainsKey("Other")) << "no panel: the mission still resolves";
    EXPECT_TRUE(hub->ActiveQwests.empty());
}

// ---- The target marks ----

class MarksTest : public MissionTest {
public:
    // Builds a mark manager with a camera left at its default place, a static mark with a distance
    // label, and a template for the other marks. No player is made here, which matters for how
    // distances are measured. As with the complete panel, the object is switched on after its
    // parts are in place.
    void SetUp() override {
        MissionTest::SetUp();
        GameObject* cam = GameObject::Create("Camera");
        camera = cam->AddComponent<platform::Camera>();
        GameObject* go = GameObject::Create("Marks");
        go->SetActive(false);
        marks = go->AddComponent<UIMarkManager>();
        marks->m_Camera = camera;
        marks->m_MarkParent = go->transform();
        GameObject* view = Child(go, "StaticMark");
        view->AddComponent<platform::RectTransform>();
        auto* fixed = view->AddComponent<UIMarkView>();
        fixed->m_CanvasGroup = view->AddComponent<platform::CanvasGroup>();
        fixed->m_DistanceLabel = Child(view, "Label")->AddComponent<platform::Text>();
        marks->m_StaticMarkView = fixed;
        GameObject* sample = Child(go, "Sample");
        sample->AddComponent<platform::RectTransform>();
        auto* base = sample->AddComponent<UIMarkViewBase>();
        base->m_CanvasGroup = sample->AddComponent<platform::CanvasGroup>();
        base->m_Image = sample->AddComponent<platform::Image>();
        marks->m_UIMarkSimplePrefab = base;
        // The two styles differ in one rule. "Kill" hides within 3 units of its target, while
        // "Far" has 0 and so does not hide for nearness.
        MarkDetails kill;
        kill.markType = "Kill";
        kill.hideDistance = 3.0f;
        MarkDetails far;
        far.markType = "Far";
        far.hideDistance = 0.0f;
        marks->m_MarksData.m_Details = {kill, far};
        go->SetActive(true);
        // One frame runs with the manager active, so a test does not begin on its very first
        // update.
        Frame();
    }
    platform::Camera* camera = nullptr;
    UIMarkManager* marks = nullptr;
};

TEST_F(MarksTest, GeometryOfTheBorder) {
    // The last two numbers are width and height, so the rectangle runs from 0.1 to 0.9 on both
    // axes. The pinned marks in the next test end on the same borders.
    const platform::Rect rect(0.1f, 0.1f, 0.8f, 0.8f);
    EXPECT_TRUE(FastMath::PointInRect(Vector3(0.1f, 0.9f, 0), rect)) << "edges count";
    EXPECT_FALSE(FastMath::PointInRect(Vector3(0.95f, 0.5f, 0), rect));
    // A vector this short has no usable direction. It gives zero, where dividing by its length
    // could throw the result far off.
    EXPECT_EQ(FastMath::SetVectorLength(Vector3(0.000001f, 0, 0), 20.0f), Vector3::zero());
    // The vector (3, 4) has length 5, so a length of 10 doubles it and x becomes 6.
    EXPECT_NEAR(FastMath::SetVectorLength(Vector3(3, 4, 0), 10.0f).x, 6.0f, 1e-5f);
    struct Case {
        Vector3 end, hit;
    };
    const Vector3 c(0.5f, 0.5f, 0);
    // Each line starts at the centre of the rectangle. One to (2.0, 0.5) leaves through the right
    // border at (0.9, 0.5), and the next three leave through the left, upper and lower borders.
    // The last ends inside at (0.6, 0.6), crosses nothing and returns the zero vector, so zero
    // here means no crossing.
    for (const Case& k : {Case{Vector3(2.0f, 0.5f, 0), Vector3(0.9f, 0.5f, 0)}, Case{Vector3(-1.0f, 0.5f, 0), Vector3(0.1f, 0.5f, 0)},
                          Case{Vector3(0.5f, 3.0f, 0), Vector3(0.5f, 0.9f, 0)}, Case{Vector3(0.5f, -3.0f, 0), Vector3(0.5f, 0.1f, 0)},
                          Case{Vector3(0.6f, 0.6f, 0), Vector3::zero()}}) {
        const Vector3 hit = FastMath::LineIntersectionRect(c, k.end, rect);
        EXPECT_NEAR(hit.x, k.hit.x, 1e-5f) << k.end.x << "," << k.end.y;
        EXPECT_NEAR(hit.y, k.hit.y, 1e-5f) << k.end.x << "," << k.end.y;
    }
    Vector3 out;
    EXPECT_FALSE(FastMath::Intersects(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), out)) << "parallel";
}

TEST_F(MarksTest, ATargetBehindTheCameraIsPinnedOppositeItsMirroredProjection) {
    // The camera looks north from the origin; the target is behind it and to its right.
    const Vector3 behindRight(3.0f, 0.0f, -10.0f);
    // Behind the camera the depth is negative, and dividing by it flips the sides: x of 3 over a
    // depth of -10 is -0.3, left of the centre although the target is to the right. A mark that
    // followed this point would send the player the wrong way.
    const Vector3 q = camera->WorldToViewportPoint(behindRight);
    ASSERT_LT(q.z, 0.0f);
    ASSERT_LT(q.x, 0.5f) << "the projection mirrors it to the left";
    const Vector3 p = marks->PinnedViewportPoint(behindRight, Vector3::zero());
    EXPECT_NEAR(p.x, 0.9f, 1e-4f) << "pinned to the right border";
    EXPECT_GE(p.y, 0.1f);
    EXPECT_LE(p.y, 0.9f);
    // The depth is dropped, so the negative value of a target behind the camera does not reach the
    // position of the mark.
    EXPECT_EQ(p.z, 0.0f);
    // In view it follows freely; off to the side in front, it is pinned on that side.
    const Vector3 ahead = marks->PinnedViewportPoint(Vector3(0.0f, 0.0f, 10.0f), Vector3::zero());
    EXPECT_NEAR(ahead.x, 0.5f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-4f);
    // This target is in front, 50 to the left and 10 ahead, far outside the view. Its projection
    // is not mirrored, so it is pinned on the side where it really lies.
    const Vector3 left = marks->PinnedViewportPoint(Vector3(-50.0f, 0.0f, 10.0f), Vector3::zero());
    EXPECT_NEAR(left.x, 0.1f, 1e-4f);
}

TEST_F(MarksTest, MarksHideNearTheirTargetWhenTheyAskAndWhenTheTargetGoes) {
    // Without the player the distance is from the camera's view centre, half a unit ahead.
    GameObject* near = GameObject::Create("Near");
    near->transform()->set_position(Vector3(0.0f, 0.0f, 2.5f));
    // Both marks follow the same object, so a difference between them can come from their styles
    // alone.
    auto kill = marks->AddDinamicMark(near->transform(), "Kill");
    auto far = marks->AddDinamicMark(near->transform(), "Far");
    ASSERT_TRUE(kill && far);
    // The hide distance of the style is carried over to the mark when it is made.
    EXPECT_EQ(kill->MinDistanceView, 3.0f);
    Frame();
    EXPECT_TRUE(kill->mark->Hidden()) << "inside 3 units a mark with 3 hides";
    EXPECT_FALSE(far->mark->Hidden()) << "with 0 it never hides for nearness";
    // At 8 units the distance from the view centre is 7.5, more than 3, so the mark must come
    // back. Hiding for nearness is not final.
    near->transform()->set_position(Vector3(0.0f, 0.0f, 8.0f));
    Frame();
    EXPECT_FALSE(kill->mark->Hidden());
    near->SetActive(false);
    Frame();
    EXPECT_TRUE(kill->mark->Hidden()) << "an inactive target hides its mark";
    // The mark can outlive its target. Target() then has to give null, not a pointer to the
    // destroyed object.
    platform::Object::DestroyImmediate(near);
    Frame();
    EXPECT_EQ(kill->Target(), nullptr);
    EXPECT_TRUE(far->mark->Hidden()) << "a destroyed target leaves the mark hidden, not broken";

    EXPECT_EQ(marks->AddDinamicMark(nullptr, "Nope"), nullptr) << "a style the list lacks makes no mark";
    // The size is taken before the removal. Removing clears the mark inside the entry at once, but
    // the entry itself stays in the list until a frame has passed.
    const size_t count = marks->m_DinamicMarks.size();
    marks->RemoveDinamicMarks(kill);
    EXPECT_EQ(kill->mark.get(), nullptr);
    Frame();
    EXPECT_EQ(marks->m_DinamicMarks.size(), count - 1) << "the emptied entry goes at the end of the frame";
}

TEST_F(MarksTest, TheStaticMarkShowsItsDistanceInWholeMetres) {
    auto* view = dynamic_cast<UIMarkView*>(marks->m_StaticMarkView.get());
    ASSERT_NE(view, nullptr);
    // 3.2 is cut to 3, and so is 3.9, so the second call has nothing new to show. The word "kept"
    // put in between would be lost if the label were written again. 4.0 is the first value that
    // changes the number.
    view->UpdateDistanceLabel(3.2f);
    EXPECT_EQ(view->m_DistanceLabel->text(), "3 M");
    view->m_DistanceLabel->set_text("kept");
    view->UpdateDistanceLabel(3.9f);
    EXPECT_EQ(view->m_DistanceLabel->text(), "kept") << "the same whole number writes nothing";
    view->UpdateDistanceLabel(4.0f);
    EXPECT_EQ(view->m_DistanceLabel->text(), "4 M");

    GameObject* target = GameObject::Create("Target");
    // From the view centre, half a unit ahead of the camera, 20.5 leaves a distance of 20.
    target->transform()->set_position(Vector3(0.0f, 0.0f, 20.5f));
    // Giving the mark a target and switching it on are separate calls, and the test makes both
    // before it expects the mark to be visible.
    marks->set_TargetStaticMark(target->transform());
    marks->ActivateStaticMark(true);
    Frame();
    EXPECT_EQ(view->m_DistanceLabel->text(), "20 M");
    EXPECT_FALSE(view->Hidden());
}

TEST_F(MarksTest, ASearchKeepsItsMarksOnTheNearestAndLeftOversLoseTheirTargets) {
    std::vector<QwestPoint*> points;
    // The points are made out of order on purpose, at 30, 10 and 20, so the nearest is points[1]
    // and the next is points[2]. A search that kept the order of creation would fail below.
    for (float z : {30.0f, 10.0f, 20.0f}) {
        QwestPoint* p = pool->GetFromPool(pointTemplate);
        p->transform()->set_position(Vector3(0.0f, 0.0f, z));
        points.push_back(p);
    }
    auto search = std::make_shared<SearchProcess<QwestPoint>>();
    // Four marks for two points that qualify, so two marks are left without a target.
    search->countMarks = 4;
    search->markType = "Far";
    // The farthest does not qualify.
    search->Condition = [](QwestPoint* p) { return p->transform()->position().z < 25.0f; };
    GameObject* go = GameObject::Create("SearchProcessing_Probe");
    auto* processing = go->AddComponent<SearchProcessing>();
    processing->process = search;
    // The process must be assigned before Init, which makes the marks: all four exist right after
    // the call, before a frame has run.
    processing->Init();
    ASSERT_EQ(search->containersMarks.size(), 4u);
    // The targets are read after 0.35 s of frames, not straight after Init, which leaves the
    // search time to give them out.
    Run(0.35f);
    EXPECT_EQ(search->containersMarks[0]->Target(), points[1]->transform()) << "nearest first";
    EXPECT_EQ(search->containersMarks[1]->Target(), points[2]->transform());
    EXPECT_EQ(search->containersMarks[2]->Target(), nullptr) << "the marks left over have no target";
    EXPECT_EQ(search->containersMarks[3]->Target(), nullptr);
    // The marks hide by themselves once they find that they have no target, so one more frame runs
    // before that is checked.
    Frame();
    EXPECT_TRUE(search->containersMarks[2]->mark->Hidden());

    // Returning the nearest point to the pool takes it out of the search. The point at 20 moves up
    // to the first mark, and the second mark loses its target.
    pool->ReturnToPool(points[1]->gameObject());
    Run(0.35f);
    EXPECT_EQ(search->containersMarks[0]->Target(), points[2]->transform()) << "retargeted when the nearest goes";
    EXPECT_EQ(search->containersMarks[1]->Target(), nullptr);

    const size_t before = marks->m_DinamicMarks.size();
    // The marks belong to the search, so destroying its object has to take all four out of the
    // manager, including the two that had no target.
    platform::Object::DestroyImmediate(go);
    Frame();
    EXPECT_EQ(marks->m_DinamicMarks.size(), before - 4) << "the search's marks go with it";
}

// ---- The mission panel and the arrow ----

class PanelTest : public MarksTest {
public:
    // Adds a hub and a mission panel with three records to the marks. The panel is left inactive,
    // because it fills its records when it is switched on and the tests have to set up their
    // missions first. Record 0 is the line for an empty list, which leaves room for two missions.
    void SetUp() override {
        MarksTest::SetUp();
        hub = MakeHub([](GameObject*) {});
        GameObject* go = GameObject::Create("Panel");
        go->SetActive(false);
        panel = go->AddComponent<QwestPanelManager>();
        panel->markSprite = platform::Sprite::Create("marked");
        panel->defaultSprite = platform::Sprite::Create("default");
        for (int i = 0; i < 3; ++i) {
            GameObject* r = Child(go, "Record" + std::to_string(i));
            r->AddComponent<platform::Image>();
            Child(r, "Text")->AddComponent<platform::Text>();
            panel->Records.emplace_back(r->AddComponent<QwestUIRecord>());
        }
    }
    bool Shows(int i) const { return panel->Records[static_cast<size_t>(i)]->gameObject()->activeSelf(); }
    std::string Text(int i) const { return panel->Records[static_cast<size_t>(i)]->GetComponentInChildren<platform::Text>()->text(); }
    // Gives the plain pointer, so a test can compare it with the two sprites of the panel by
    // identity.
    const platform::Sprite* Sprite(int i) const { return panel->Records[static_cast<size_t>(i)]->GetComponent<platform::Image>()->sprite().get(); }
    GameEventManager* hub = nullptr;
    QwestPanelManager* panel = nullptr;
};

TEST_F(PanelTest, RecordsShowTheActiveMissionsMarkOneAndCancelTheTimedOne) {
    panel->gameObject()->SetActive(true);
    EXPECT_TRUE(Shows(0)) << "nothing active: only the empty line";
    EXPECT_FALSE(Shows(1));
    EXPECT_FALSE(Shows(2));
    panel->gameObject()->SetActive(false);

    auto plain = ProbeMission("Plain", 2);
    auto timed = ProbeMission("Timed", 1, 60.0f);
    // The order matters: the timed mission is started last and so becomes the marked one, while
    // the plain one takes the first mission record.
    for (const auto& q : {plain, timed}) {
        hub->PlaceQuestOnMap(q);
        hub->StartQwest(q);
    }
    panel->gameObject()->SetActive(true);
    EXPECT_FALSE(Shows(0));
    EXPECT_TRUE(Shows(1));
    EXPECT_TRUE(Shows(2));
    EXPECT_EQ(Text(1), "Plain title: step 0");
    EXPECT_EQ(Sprite(2), panel->markSprite.get()) << "the last started is marked";
    EXPECT_EQ(Sprite(1), panel->defaultSprite.get());

    // Marking: at once for the hub, the images at the next opening.
    hub->MassacreTaskActive = true;
    // The click is ignored while the flag is set, and the mark stays on the timed mission. The
    // same click works as soon as the flag is cleared.
    panel->Records[1]->RecordClick();
    EXPECT_EQ(hub->MarkedQwest, timed) << "refused during a massacre";
    hub->MassacreTaskActive = false;
    panel->Records[1]->RecordClick();
    EXPECT_EQ(hub->MarkedQwest, plain);
    // The hub has the new mark already, but the open panel keeps its old images. Switching it off
    // and on below is what redraws them.
    EXPECT_EQ(Sprite(1), panel->defaultSprite.get());
    panel->gameObject()->SetActive(false);
    panel->gameObject()->SetActive(true);
    EXPECT_EQ(Sprite(1), panel->markSprite.get());

    // Cancelling the timed one ends the countdown and puts its marker back.
    panel->Records[2]->CancelQwest();
    EXPECT_FALSE(timer->countdown);
    EXPECT_EQ(hub->CurrentTimeQwest, nullptr);
    EXPECT_EQ(QwestNames(hub->ActiveQwests), (std::vector<std::string>{"Plain"}));
    EXPECT_NE(hub->StartMarkerOf(*timed), nullptr);
    EXPECT_TRUE(Shows(2)) << "the list waits for the next opening";
    // Record 0 holds no mission, so its click and its cancel must leave the active missions alone.
    panel->Records[0]->RecordClick();
    panel->Records[0]->CancelQwest();
    EXPECT_EQ(QwestNames(hub->ActiveQwests), (std::vector<std::string>{"Plain"})) << "a record without a mission does nothing";
}

TEST_F(PanelTest, TheToggleAndTheMarkedTargetDriveTheStaticMark) {
    auto q = ProbeMission("Q", 1);
    GameObject* target = GameObject::Create("Target");
    // The task gets its target before the mission starts, so the static mark can be on it as soon
    // as StartQwest returns.
    q->TasksList[0]->Target = target->transform();
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    EXPECT_TRUE(marks->StaticMarkActive());
    EXPECT_EQ(marks->TargetStaticMark(), target->transform());
    GameObject* toggleObject = GameObject::Create("Toggle");
    auto* toggle = toggleObject->AddComponent<QwestArrowToggle>();
    // The toggle stores the choice in the profile and applies it at once, with no frame between
    // the call and the checks.
    toggle->Toggle(false);
    EXPECT_FALSE(QwestProfile::QwestArrow());
    EXPECT_FALSE(marks->StaticMarkActive()) << "off: hidden even with a marked mission";
    // Flip turns the stored setting round, from off back to on, and the mark returns because the
    // mission is still marked.
    toggle->Flip();
    EXPECT_TRUE(marks->StaticMarkActive());
    q->TasksList[0]->Target = nullptr;
    // The target was changed directly on the task, so the hub is asked to look at it again before
    // the mark is checked.
    hub->RefreshQwestArrow();
    EXPECT_FALSE(marks->StaticMarkActive()) << "a task without a target hides it";
}

TEST_F(PanelTest, TheArrowLooksAtATargetBehindThePlayerAndComesBackForANewTarget) {
    GameObject* go = GameObject::Create("DirectionArrow");
    auto* arrow = go->AddComponent<DirectionArrow>();
    // The arrow gets two frames to find that nothing is marked and to switch off its own object.
    Frame();
    Frame();
    EXPECT_FALSE(go->activeSelf()) << "nothing marked: the arrow switches itself off";

    auto q = ProbeMission("Q", 1);
    GameObject* target = GameObject::Create("Target");
    target->transform()->set_position(Vector3(0.0f, 0.0f, -30.0f));
    q->TasksList[0]->Target = target->transform();
    hub->PlaceQuestOnMap(q);
    hub->StartQwest(q);
    // No frame runs after the start. An inactive object cannot wake itself from its own update, so
    // the new target has to switch it on from outside.
    EXPECT_TRUE(go->activeSelf()) << "a new target brings it back";
    Run(0.1f);
    // Straight back is a forward z of -1, so -0.95 allows about 18 degrees of error. An arrow that
    // still looked north would give a value near 1.
    EXPECT_LT(arrow->transform()->forward().z, -0.95f) << "it points backwards, at the target";
    const float y = arrow->transform()->position().y;
    Run(0.2f);
    // The two heights are 0.2 s apart and the arrow may be moving up or down between them, so the
    // size of the difference is checked, not its sign.
    EXPECT_LE(std::fabs(arrow->transform()->position().y - y), 0.61f) << "bobbing stays within its amplitude";
}

}  // namespace
}  // namespace missions_test
