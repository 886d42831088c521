// The mini-map in the generated city: the hero's arrow sits over the middle of the map, where the
// map camera sees him, and points where he faces on the map.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/HudLayout.h"
#include "frontend/MiniMap.h"
#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/CityTest.h"

using namespace platform;

namespace {

class MiniMapInCityTest : public testing_support::CityHeroTest {};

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

}  // namespace
