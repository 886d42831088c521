// A plain field written directly tells no one: the frame compares each component's settings key
// with the last one seen. Every field that changes what is laid out or drawn must change the key,
// and the same settings must give the same key (else the canvas is built again every frame).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class SettingsKeyTest : public ui_test::UiTest {};

// Takes the settings base class, so images, texts, shadows and canvases can share one table and
// one check.
std::uint64_t KeyOf(const UiSettings& s) { return s.SettingsKey(); }

// Goes through a table of single-field writes, comparing the owner's key just before and just
// after each. The objects are shared by all rows and are never restored, so later rows start from
// what earlier ones left. That does no harm, since each row takes its own starting key.
TEST_F(SettingsKeyTest, EachFieldAloneChangesItsComponentsKey) {
    Canvas* canvas = MakeCanvas();
    auto* image = MakeGraphic<Image>("image", canvas->transform(), {0, 0}, {10, 10});
    auto* text = MakeGraphic<Text>("text", canvas->transform(), {0, 20}, {100, 30});
    auto* shadow = text->gameObject()->AddComponent<Shadow>();
    auto* camera = GameObject::Create("camera")->AddComponent<Camera>();
    // The font row needs a real font to assign, so the test stops here if the file cannot be
    // loaded.
    auto font = Font::LoadFile(Font::kDefaultPath);
    ASSERT_TRUE(font);
    // The owner is const because it is only asked for its key; the write goes through the lambda,
    // which holds the local pointers by reference and so must run while they are in scope.
    struct Case {
        const char* field;
        const UiSettings* owner;
        std::function<void()> change;
    };
    // A row proves something only if it really alters the field. Toggles and increments do so from
    // any starting value, while fixed values such as a line spacing of 1.5 must differ from what
    // the field holds by then. Colour channels and the two distances have separate rows, so a key
    // that left out one of them would be caught. A new field that affects layout or drawing needs
    // its own row.
    const Case cases[] = {
        {"image type", image, [&] { image->type = Image::Type::Filled; }},
        {"fill method", image, [&] { image->fillMethod = Image::FillMethod::Horizontal; }},
        {"fill origin", image, [&] { image->fillOrigin = 2; }},
        {"fill clockwise", image, [&] { image->fillClockwise = !image->fillClockwise; }},
        {"fill centre", image, [&] { image->fillCenter = !image->fillCenter; }},
        {"preserve aspect", image, [&] { image->preserveAspect = !image->preserveAspect; }},
        {"pixels per unit", image, [&] { image->pixelsPerUnitMultiplier = 2.0f; }},
        {"font size", text, [&] { text->fontSize += 1; }},
        {"alignment", text, [&] { text->alignment = TextAnchor::MiddleCenter; }},
        {"line spacing", text, [&] { text->lineSpacing = 1.5f; }},
        {"horizontal overflow", text, [&] { text->horizontalOverflow = HorizontalWrapMode::Overflow; }},
        {"vertical overflow", text, [&] { text->verticalOverflow = VerticalWrapMode::Overflow; }},
        {"best fit", text, [&] { text->resizeTextForBestFit = !text->resizeTextForBestFit; }},
        {"best fit least", text, [&] { text->resizeTextMinSize += 1; }},
        {"best fit most", text, [&] { text->resizeTextMaxSize += 1; }},
        {"font", text, [&] { text->set_font(font); }},
        {"shadow red", shadow, [&] { shadow->effectColor.r = 1.0f; }},
        {"shadow green", shadow, [&] { shadow->effectColor.g = 1.0f; }},
        {"shadow blue", shadow, [&] { shadow->effectColor.b = 1.0f; }},
        {"shadow alpha", shadow, [&] { shadow->effectColor.a = 1.0f; }},
        {"shadow follows alpha", shadow, [&] { shadow->useGraphicAlpha = !shadow->useGraphicAlpha; }},
        {"shadow across", shadow, [&] { shadow->effectDistance.x = 3.0f; }},
        {"shadow down", shadow, [&] { shadow->effectDistance.y = -3.0f; }},
        {"sort order", canvas, [&] { canvas->sortingOrder = 7; }},
        {"render mode", canvas, [&] { canvas->renderMode = RenderMode::WorldSpace; }},
        {"own sorting", canvas, [&] { canvas->overrideSorting = !canvas->overrideSorting; }},
        {"plane distance", canvas, [&] { canvas->planeDistance = 50.0f; }},
        {"camera", canvas, [&] { canvas->worldCamera = camera; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::uint64_t before = KeyOf(*c.owner);
        // Reading the key twice with no write between catches one that mixes in something that
        // varies from call to call.
        EXPECT_EQ(KeyOf(*c.owner), before) << "the same settings, the same key";
        c.change();
        EXPECT_NE(KeyOf(*c.owner), before);
    }
}

}  // namespace
