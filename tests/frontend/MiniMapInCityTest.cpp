// The mini-map in the generated city: the hero's arrow sits over the middle of the map, where the
// map camera sees him, and points where he faces on the map; the offered missions' starts and the
// marked mission's target are on the map, or an arrow at its edge points to them.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/HudLayout.h"
#include "foundation/UnderwaterEffect.h"
#include "frontend/MiniMap.h"
#include "missions/GameEventManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSettings.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/CityTest.h"

using namespace platform;

namespace {

class MiniMapInCityTest : public testing_support::CityHeroTest {
protected:
    // Whether the map camera draws this icon or arrow: on its layer, in its view, not see-through.
    static bool OnTheMap(const MiniMap& map, GameObject* shown, SpriteRenderer* sprite) {
        if (!shown || !sprite || !shown->activeInHierarchy() || sprite->color.a < 0.99f) return false;
        Camera* camera = map.MiniMapCamera.get();
        if ((camera->cullingMask() & (1 << shown->layer())) == 0) return false;
        const Vector3 v = camera->WorldToViewportPoint(shown->transform()->position());
        return v.z > 0.0f && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
    }
    static void ExpectOver(const Vector3& shown, const Vector3& world, const char* what) {
        EXPECT_NEAR(shown.x, world.x, 0.05f) << what;
        EXPECT_NEAR(shown.z, world.z, 0.05f) << what;
    }
    void PutHero(const Vector3& at) {
        Body()->rigidbody->set_position(at);
        for (int i = 0; i < 5; ++i) Frame();
    }
};

TEST_F(MiniMapInCityTest, TheHerosArrowSitsOverHimOnTheMapAndPointsWhereHeFaces) {
    MiniMap* map = MiniMap::Instance();
    ASSERT_TRUE(map && map->MiniMapCamera) << "the scene holds the mini-map";
    Image* arrow = map->PlayerIcon.get();
    ASSERT_NE(arrow, nullptr) << "the map has the hero's arrow to turn";
    EXPECT_EQ(arrow->gameObject()->name(), HudLayout::MiniMapPlayerIconName);
    EXPECT_TRUE(arrow->gameObject()->activeInHierarchy()) << "shown on the playing HUD";
    EXPECT_NE(arrow->sprite(), nullptr);
    Camera* camera = map->MiniMapCamera.get();
    Transform* hero = Body()->transform();
    for (float heading : {0.0f, 90.0f, 180.0f, 270.0f, 35.0f}) {
        hero->set_rotation(Quaternion::Euler(0.0f, heading, 0.0f));
        Frame();
        // Where the map camera draws the hero and a point ahead of him: fractions of its own part
        // of the screen, then of the whole screen, as the arrow's anchors are.
        const Vector3 at = hero->position();
        const Vector3 here = camera->WorldToViewportPoint(at);
        const Vector3 ahead = camera->WorldToViewportPoint(at + hero->forward() * 20.0f);
        const Rect part = camera->rect();
        EXPECT_NEAR(part.x + here.x * part.width, arrow->rectTransform()->anchorMin().x, 0.01f) << heading << ": the arrow is where he is";
        EXPECT_NEAR(part.y + here.y * part.height, arrow->rectTransform()->anchorMin().y, 0.01f) << heading;
        Vector2 seen(ahead.x - here.x, ahead.y - here.y);
        // In pixels: the map's part of the screen is not square.
        seen.x *= static_cast<float>(camera->pixelWidth());
        seen.y *= static_cast<float>(camera->pixelHeight());
        seen = seen.normalized();
        const Vector3 tip = arrow->rectTransform()->rotation() * Vector3(0.0f, 1.0f, 0.0f);
        EXPECT_NEAR(tip.x, seen.x, 0.02f) << heading << ": the arrow's tip points the way he faces";
        EXPECT_NEAR(tip.y, seen.y, 0.02f) << heading;
    }
}

// The city's fog thickens with the distance from a camera, the map's too: the map and its marks
// lie nearer the map camera than the fog begins, above water and under it, so at every quality
// level with fog, and in a sinking car, the map reads in its own colours instead of through a haze.
TEST_F(MiniMapInCityTest, TheMapAndItsMarksLieNearerTheMapCameraThanTheFogBegins) {
    MiniMap* map = MiniMap::Instance();
    ASSERT_TRUE(map && map->MiniMapCamera && map->Plane() && map->WorldSpace);
    ASSERT_EQ(RenderSettings::fogMode, FogMode::Linear) << "the city's fog";
    Frame();
    const float camera = map->MiniMapCamera->transform()->position().y;
    const float plane = map->Plane()->transform()->position().y;
    const float marks = map->WorldSpace->transform()->position().y + 1.0f;
    EXPECT_LT(camera - plane, RenderSettings::fogStartDistance) << "the plane is drawn without fog";
    auto* underwater = Game::GlobalComponent::UnderwaterEffect::Instance();
    ASSERT_NE(underwater, nullptr);
    EXPECT_LT(camera - plane, 0.25f * underwater->FogStartDistance) << "also while the view is under water";
    EXPECT_GT(camera - marks - 1.0f, map->MiniMapCamera->nearClipPlane()) << "and the marks in front of the camera";
    EXPECT_GT(marks, plane) << "above the plane";
}

using Game::GlobalComponent::Qwest::GameEventManager;
using Game::GlobalComponent::Qwest::Qwest;

TEST_F(MiniMapInCityTest, AnOfferedMissionsStartIsOnTheMapAndFromAfarAnArrowAtTheMapsEdgePointsToIt) {
    MiniMap* map = MiniMap::Instance();
    GameEventManager* hub = GameEventManager::Instance();
    ASSERT_TRUE(map && map->MiniMapCamera && hub);
    std::shared_ptr<Qwest> first = hub->Find("Tasko");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(hub->StartMarkerOf(*first), nullptr) << "the first mission is offered";
    Transform* marks = hub->MapMarksListTransform.get();
    ASSERT_NE(marks, nullptr) << "the hub has its missions' map marks";
    ASSERT_TRUE(first->MMMarkId >= 0 && first->MMMarkId < marks->childCount());
    auto* mark = marks->GetChild(first->MMMarkId)->gameObject()->GetComponent<MarkForMiniMap>();
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->IconImage && mark->ArrowImage);
    const Vector3 start = first->StartPosition;

    Frame();
    EXPECT_TRUE(OnTheMap(*map, mark->drawedIcon.get(), mark->drawedIconSprite.get())) << "a few steps away, its icon is on the map";
    ExpectOver(mark->drawedIcon->transform()->position(), start, "over its start");
    EXPECT_FALSE(mark->drawedArrow && mark->drawedArrow->activeInHierarchy()) << "with no arrow";

    const Vector3 far(start.x, 0.2f, start.z + 200.0f);
    PutHero(far);
    const Vector3 hero = Body()->transform()->position();
    ASSERT_GT((Vector3(start.x, 0.0f, start.z) - Vector3(hero.x, 0.0f, hero.z)).magnitude(), 150.0f);
    ASSERT_NE(mark->drawedArrow, nullptr) << "200 m away, an arrow is drawn";
    EXPECT_TRUE(OnTheMap(*map, mark->drawedArrow.get(), mark->drawedArrowSprite.get())) << "at the edge of the map's view";
    EXPECT_FALSE(mark->drawedIcon->activeInHierarchy()) << "instead of the icon";
    Vector3 toStart = start - hero;
    toStart.y = 0.0f;
    toStart = toStart.normalized();
    ExpectOver(mark->drawedArrow->transform()->position(), hero + toStart * mark->visibleRange, "the view's edge towards the start");
    Vector3 tip = mark->drawedArrow->transform()->rotation() * Vector3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(tip.y, 0.0f, 0.01f) << "the arrow lies on the map";
    EXPECT_GT(Vector3::Dot(tip.normalized(), toStart), 0.99f) << "and its tip points to the start";

    PutHero(Vector3(start.x, 0.2f, start.z + 30.0f));
    EXPECT_TRUE(OnTheMap(*map, mark->drawedIcon.get(), mark->drawedIconSprite.get())) << "back near it, the icon again";
    EXPECT_FALSE(mark->drawedArrow->activeInHierarchy());
}

TEST_F(MiniMapInCityTest, AStartedMissionLeavesItsStartOffTheMapAndItsTargetComesOnIt) {
    MiniMap* map = MiniMap::Instance();
    GameEventManager* hub = GameEventManager::Instance();
    ASSERT_TRUE(map && map->MiniMapCamera && hub);
    std::shared_ptr<Qwest> first = hub->Find("Tasko");
    ASSERT_TRUE(first && hub->MapMarksListTransform);
    Transform* targetMark = hub->MMMark.get();
    ASSERT_NE(targetMark, nullptr) << "the hub has the target's map mark";
    auto* target = targetMark->gameObject()->GetComponent<MarkForMiniMap>();
    ASSERT_NE(target, nullptr);
    auto* start = hub->MapMarksListTransform->GetChild(first->MMMarkId)->gameObject()->GetComponent<MarkForMiniMap>();
    ASSERT_NE(start, nullptr);
    Frame();
    EXPECT_FALSE(OnTheMap(*map, target->drawedIcon.get(), target->drawedIconSprite.get())) << "no mission marked, no target shown";

    hub->StartQwest(first);
    ASSERT_EQ(hub->MarkedQwest, first);
    for (int i = 0; i < 3; ++i) Frame();
    Transform* point = first->GetQwestTarget();
    ASSERT_NE(point, nullptr);
    EXPECT_FALSE(start->gameObject()->activeInHierarchy()) << "the started mission's start mark is off";
    EXPECT_FALSE(OnTheMap(*map, start->drawedIcon.get(), start->drawedIconSprite.get()));
    EXPECT_FALSE(start->drawedArrow && start->drawedArrow->activeInHierarchy() && start->drawedArrowSprite->color.a > 0.0f);
    EXPECT_TRUE(OnTheMap(*map, target->drawedIcon.get(), target->drawedIconSprite.get())) << "its first point is on the map";
    ExpectOver(target->drawedIcon->transform()->position(), point->position(), "over the point");

    // Failed beside its point: the mission is offered again, and nothing is left to aim at.
    const Vector3 at = point->position();
    PutHero(Vector3(at.x, 0.2f, at.z - 5.0f));
    hub->QwestFailed(first);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(hub->MarkedQwest, nullptr);
    EXPECT_FALSE(OnTheMap(*map, target->drawedIcon.get(), target->drawedIconSprite.get())) << "the old point is not shown";
    EXPECT_TRUE(OnTheMap(*map, start->drawedIcon.get(), start->drawedIconSprite.get())) << "the start is shown again";
}

}  // namespace
