/*
 * Checks the geometry that images and texts produce, how canvases gather it into batches, and
 * whether glyph coordinates stay right as a font's atlas changes. Most image and text tests set up
 * one graphic, call PopulateMesh and measure the vertices by area, bounds or count. The atlas
 * tests force growth or a fresh start by asking for many glyph sizes, then compare atlas pixels
 * with glyphs rasterised separately from the same font file. Meshes are cleared before they are
 * filled again, so that a count belongs to one pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/font/FreeTypeFont.h"
#include "platform/render/Texture.h"
#include "platform/scene/Instantiate.h"
#include "platform/ui/CanvasBatch.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

class GraphicsMeshTest : public ui_test::UiTest {
protected:
    // Makes a sprite that covers a whole new texture of w by h pixels, so uv coordinates are
    // simply pixels divided by the texture's size.
    std::shared_ptr<Sprite> SpriteOf(int w, int h, Vector4 border = Vector4()) {
        auto tex = std::make_shared<Texture2D>(w, h);
        auto s = TextureAssets::CreateSprite(tex, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
        s->border = border;
        return s;
    }
    // Sums the shoelace formula over groups of four vertices that run around a quad; a 10 x 10
    // quad adds 200, halved to 100. The sign is dropped only at the end, so quads must wind the
    // same way or they would cancel out, and overlapping quads count twice.
    static float Area(const UiMesh& m) {
        float a = 0;
        for (size_t q = 0; q + 3 < m.vertices.size(); q += 4)
            for (int k = 0; k < 4; ++k) {
                const Vector3& p = m.vertices[q + k].position;
                const Vector3& n = m.vertices[q + (k + 1) % 4].position;
                a += p.x * n.y - n.x * p.y;
            }
        return std::fabs(a) * 0.5f;
    }
    // Whether each glyph quad in `vertices` samples the picture of its character in `font`'s atlas
    // now: the atlas block under the quad's coordinates is the rasterised glyph, pixel for pixel.
    template <class Vertex, class Uv>
    static void ExpectQuadsShowGlyphs(Font& font, const std::string& chars, int size, const std::vector<Vertex>& vertices,
                                      size_t first, Uv uvOf) {
        // The reference glyphs come from a second, separately opened font source, so a mistake in
        // the atlas cannot hide in both sides of the comparison. Quads are taken in the order of
        // chars, so chars must be ASCII and hold only characters that draw a quad. A failed ASSERT
        // leaves this helper but not the test that called it.
        std::string error;
        auto source = OpenFreeTypeFont(Font::kDefaultPath, &error);
        ASSERT_TRUE(source) << error;
        const Texture2D* atlas = font.atlas();
        ASSERT_GE(vertices.size(), first + chars.size() * 4);
        for (size_t k = 0; k < chars.size(); ++k) {
            FontSource::GlyphBitmap bm;
            ASSERT_TRUE(source->Render(static_cast<char32_t>(chars[k]), size, bm));
            Vector2 uv = uvOf(vertices[first + k * 4]);  // the quad's bottom-left corner
            // Multiplying by the atlas's present size turns uv back into pixels; rounding absorbs
            // float error that truncation could turn into a shift of one pixel. Coordinates made
            // for an older, smaller atlas would land on another block here.
            int x0 = static_cast<int>(std::lround(uv.x * atlas->width()));
            int y0 = static_cast<int>(std::lround(uv.y * atlas->height()));
            int differ = 0;
            // Coverage rows run from the top down and texture rows from the bottom up, so row 0 of
            // the bitmap is compared with atlas row y0 + height - 1.
            for (int y = 0; y < bm.height; ++y)
                for (int x = 0; x < bm.width; ++x)
                    if (atlas->GetPixel32(x0 + x, y0 + bm.height - 1 - y).a != bm.coverage[static_cast<size_t>(y) * bm.width + x])
                        ++differ;
            EXPECT_EQ(differ, 0) << "glyph '" << chars[k] << "' drawn from another part of the atlas";
        }
    }
    static Rect Bounds(const UiMesh& m) {
        // The extremes start inside out, so an empty mesh yields a meaningless rectangle; check
        // that there are vertices before relying on the result.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& v : m.vertices) {
            x0 = std::min(x0, v.position.x);
            y0 = std::min(y0, v.position.y);
            x1 = std::max(x1, v.position.x);
            y1 = std::max(y1, v.position.y);
        }
        return Rect::MinMaxRect(x0, y0, x1, y1);
    }
};

TEST_F(GraphicsMeshTest, FilledImagesCoverTheirShareOfTheRectangle) {
    Canvas* canvas = MakeCanvas();
    auto* img = MakeGraphic("bar", canvas->transform(), {0, 0}, {200, 100});
    img->set_sprite(SpriteOf(64, 32));
    img->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f}, {Image::FillMethod::Horizontal, 1, 0.6f},
        {Image::FillMethod::Vertical, 0, 0.5f},    {Image::FillMethod::Radial360, 0, 0.5f},
        {Image::FillMethod::Radial360, 2, 0.125f}, {Image::FillMethod::Radial360, 1, 1.0f},
        {Image::FillMethod::Radial180, 0, 0.5f},   {Image::FillMethod::Radial90, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->set_fillAmount(c.amount);
        UiMesh m;
        img->PopulateMesh(m);
        // The rectangle holds 20000, so a horizontal 0.25 must cover 5000. The radial 0.125 must
        // cover 2500, which is the triangle from the centre to the middle of a side and a corner,
        // 100 * 50 / 2. A true 45 degree sweep from the middle of the top would give 1250, so
        // turns are reckoned as on a square stretched to the rectangle.
        EXPECT_NEAR(Area(m), 200 * 100 * c.amount, 1.0f);
    }
    // Horizontal from the right keeps the right edge.
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 1;
    img->set_fillAmount(0.5f);
    UiMesh m;
    img->PopulateMesh(m);
    // The rectangle runs from -100 to 100, so the right half is 0 to 100.
    EXPECT_FLOAT_EQ(Bounds(m).xMin(), 0.0f);
    EXPECT_FLOAT_EQ(Bounds(m).xMax(), 100.0f);
    img->set_fillAmount(0.0f);
    m.Clear();
    img->PopulateMesh(m);
    // An empty fill must give no vertices at all, not quads of zero width.
    EXPECT_TRUE(m.vertices.empty());
}

TEST_F(GraphicsMeshTest, SlicedBordersKeepTheirSizeAndTilesRepeat) {
    Canvas* canvas = MakeCanvas();
    auto* img = MakeGraphic("frame", canvas->transform(), {0, 0}, {300, 100});
    img->set_sprite(SpriteOf(40, 40, Vector4(10, 10, 10, 10)));
    img->type = Image::Type::Sliced;
    UiMesh m;
    img->PopulateMesh(m);
    // Three columns by three rows of pieces, four vertices each. The first quad is the bottom-left
    // piece and its vertex 2 is the top right corner: (-150 + 10, -50 + 10). Its u is 10 of the
    // sprite's 40 pixels, 0.25.
    ASSERT_EQ(m.vertices.size(), 9u * 4u);
    // The bottom-left corner piece is 10 x 10 and shows the sprite's corner quarter of its border.
    EXPECT_EQ(m.vertices[2].position, Vector3(-140, -40, 0));
    EXPECT_NEAR(m.vertices[2].uv.x, 0.25f, 1e-5f);
    img->fillCenter = false;
    m.Clear();
    img->PopulateMesh(m);
    EXPECT_EQ(m.vertices.size(), 8u * 4u);
    // Without the centre a hole is left of 300 - 2 * 10 by 100 - 2 * 10, so 30000 - 22400 = 7600
    // remains.
    EXPECT_NEAR(Area(m), 300 * 100 - 280 * 80, 1.0f);

    // The sprite's border and fillCenter = false are still set from above; the count and area
    // below expect tiling to cover the full rectangle regardless. Across it is 40 + 40 + 20,
    // upwards 40 + 20.
    img->type = Image::Type::Tiled;
    img->rectTransform()->set_sizeDelta({100, 60});
    m.Clear();
    img->PopulateMesh(m);
    EXPECT_EQ(m.vertices.size(), 3u * 2u * 4u);  // 40 px tiles: 3 across, 2 up, the last ones cut
    EXPECT_NEAR(Area(m), 100 * 60, 1e-2f);
}

TEST_F(GraphicsMeshTest, PreserveAspectFitsTheSpriteInsideAndNativeSizeUsesItsPixels) {
    Canvas* canvas = MakeCanvas();
    auto* img = MakeGraphic("icon", canvas->transform(), {0, 0}, {200, 100});
    img->set_sprite(SpriteOf(50, 50));
    img->preserveAspect = true;
    UiMesh m;
    img->PopulateMesh(m);
    // The sprite could grow 4 times across but only 2 times upwards, and the smaller factor wins:
    // 100 x 100, centred in the rectangle.
    EXPECT_EQ(Bounds(m), Rect(-50, -50, 100, 100));
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->rect().size(), Vector2(50, 50));
}

TEST_F(GraphicsMeshTest, TheDefaultFontIsFoundAndAMissingOneIsReported) {
    EXPECT_TRUE(Font::CheckDefault());
    // A missing file gives null and a logged error that names the path, not an exception.
    EXPECT_EQ(Font::LoadFile("/nonexistent/font.ttf"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "Font /nonexistent/font.ttf cannot be opened: missing or not a font file"));
}

TEST_F(GraphicsMeshTest, TextWrapsWholeWordsAndAligns) {
    Canvas* canvas = MakeCanvas();
    auto* text = MakeGraphic<Text>("label", canvas->transform(), {0, 0}, {120, 200});
    text->fontSize = 20;
    text->set_text("alpha beta gamma delta");
    std::vector<Text::Line> lines;
    Text::BreakLines(text->text(), text->usedFont(), 20, 120, lines);
    ASSERT_GE(lines.size(), 2u);
    for (auto& l : lines) {
        EXPECT_LE(l.width, 120.0f);
        // A line is a range of positions in the text with end not included. The space at a break
        // belongs to neither line, which is why a line may not start with one and why end points
        // at a space or the end of the text.
        std::string part = text->text().substr(l.begin, l.end - l.begin);
        // Lines break between words.
        EXPECT_NE(part.front(), ' ');
        EXPECT_TRUE(l.end == text->text().size() || text->text()[l.end] == ' ') << part;
    }
    // A word longer than a line is cut rather than overflowing.
    Text::BreakLines("abcdefghijklmnopqrstuvwxyz", text->usedFont(), 20, 60, lines);
    EXPECT_GE(lines.size(), 4u);
    for (auto& l : lines) EXPECT_LE(l.width, 60.0f);

    text->alignment = TextAnchor::UpperRight;
    UiMesh m;
    text->PopulateMesh(m);
    ASSERT_FALSE(m.vertices.empty());
    // The rectangle is 120 x 200 around 0, so its edges are at -60 and 60 across and at -100 and
    // 100 upwards.
    Rect b = Bounds(m);
    EXPECT_NEAR(b.xMax(), 60.0f, 3.0f);  // the rectangle's right edge, up to a glyph's side bearing
    EXPECT_LE(b.yMax(), 100.0f);
    EXPECT_GT(b.yMax(), 80.0f);
    text->alignment = TextAnchor::LowerLeft;
    m.Clear();
    text->PopulateMesh(m);
    b = Bounds(m);
    EXPECT_NEAR(b.xMin(), -60.0f, 3.0f);
    EXPECT_GE(b.yMin(), -100.0f);
    EXPECT_LT(b.yMin(), -85.0f);
}

// A copy given a text of its own (a list row made from a template) is drawn and measured by that
// text, not by what its original had cached.
TEST_F(GraphicsMeshTest, ACopyOfATextDrawsAndMeasuresItsOwnText) {
    Canvas* canvas = MakeCanvas();
    auto* original = MakeGraphic<Text>("row", canvas->transform(), {0, 0}, {300, 30});
    original->fontSize = 20;
    original->set_text("ab");
    UiMesh m;
    // The original is drawn and measured before it is copied, so that it has results which a copy
    // could wrongly take over.
    original->PopulateMesh(m);
    ASSERT_EQ(m.vertices.size(), 2u * 4u);
    const float originalWidth = original->preferredWidth();
    Text* copy = Instantiate(original, canvas->transform());
    copy->set_text("abcdefgh");
    m.Clear();
    copy->PopulateMesh(m);
    EXPECT_EQ(m.vertices.size(), 8u * 4u) << "the copy's own glyphs";
    EXPECT_GT(copy->preferredWidth(), originalWidth * 2.0f);
    m.Clear();
    original->PopulateMesh(m);
    EXPECT_EQ(m.vertices.size(), 2u * 4u) << "the original keeps its own";
}

TEST_F(GraphicsMeshTest, BestFitPicksTheLargestSizeThatFits) {
    Canvas* canvas = MakeCanvas();
    auto* text = MakeGraphic<Text>("label", canvas->transform(), {0, 0}, {100, 30});
    text->set_text("Mission complete");
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 6;
    text->resizeTextMaxSize = 60;
    int small = text->FittedSize();
    // Strictly between the limits, so the room in the rectangle decided the size and not the
    // minimum or maximum.
    EXPECT_GT(small, 6);
    EXPECT_LT(small, 60);
    text->rectTransform()->set_sizeDelta({400, 120});
    int large = text->FittedSize();
    EXPECT_GT(large, small);
    // One size more would not fit.
    text->resizeTextForBestFit = false;
    text->fontSize = large + 1;
    text->horizontalOverflow = HorizontalWrapMode::Wrap;
    // The last clause covers a search that stopped at 60, the largest size allowed; one size more
    // may then still fit.
    EXPECT_TRUE(text->preferredHeight() > 120.0f || text->preferredWidth() > 400.0f || large == 60);
}

TEST_F(GraphicsMeshTest, TruncatedTextDropsTheLinesThatDoNotFit) {
    Canvas* canvas = MakeCanvas();
    auto* text = MakeGraphic<Text>("label", canvas->transform(), {0, 0}, {300, 30});
    text->fontSize = 20;
    text->set_text("one\ntwo\nthree");
    UiMesh m;
    text->PopulateMesh(m);
    size_t oneLine = m.vertices.size();
    // At size 20 a height of 30 has room for one line, so just the 3 glyphs of "one" are left.
    EXPECT_EQ(oneLine, 3u * 4u);
    text->verticalOverflow = VerticalWrapMode::Overflow;
    m.Clear();
    text->PopulateMesh(m);
    // 3 + 3 + 5 glyphs; the line breaks draw nothing. The preferred height counts the three lines
    // although the rectangle is only 30 high.
    EXPECT_EQ(m.vertices.size(), 11u * 4u);
    EXPECT_GT(text->preferredHeight(), 60.0f);
    EXPECT_GT(text->preferredWidth(), 30.0f);
}

TEST_F(GraphicsMeshTest, BatchesBreakOnlyForAnotherPictureOrClip) {
    Canvas* canvas = MakeCanvas();
    MakeGraphic("plain", canvas->transform(), {0, 0}, {10, 10});
    auto* label = MakeGraphic<Text>("label", canvas->transform(), {0, 20}, {100, 30});
    label->set_text("Hi");
    MakeGraphic("plain again", canvas->transform(), {0, 40}, {10, 10});
    CanvasBatcher batcher;
    // The list is the batcher's own, held by reference, so the second BuildOverlays() below
    // refreshes it without a new assignment.
    const UiDrawList& list = batcher.BuildOverlays();
    // Plain colour shares the text's atlas through its white corner.
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].texture, label->mainTexture());
    EXPECT_EQ(list.batches[0].count, list.vertices.size());
    Vector2 w = Font::WhiteUv(label->mainTexture());
    // The first vertex belongs to the plain graphic drawn before the text, yet it already points
    // at the text's atlas: the batcher has to suit a plain graphic to a picture that comes later.
    EXPECT_FLOAT_EQ(list.vertices[0].u, w.x);
    EXPECT_FLOAT_EQ(list.vertices.back().v, w.y);

    auto* pic = MakeGraphic("picture", canvas->transform(), {0, 60}, {10, 10});
    pic->set_sprite(SpriteOf(8, 8));
    auto* masked = MakeRect("masked", canvas->transform(), {0, 80}, {20, 20});
    masked->gameObject()->AddComponent<RectMask2D>();
    MakeGraphic("inside", masked, {0, 0}, {10, 10});
    batcher.BuildOverlays();
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[1].texture, pic->mainTexture());
    EXPECT_TRUE(list.batches[2].clipped);
    // The clip is in screen pixels. The canvas centre is at (400, 300), so the mask's centre is at
    // (400, 380), and half its size of 20 is taken off to get the corner.
    EXPECT_EQ(list.batches[2].clip, Rect(390, 370, 20, 20));
}

TEST_F(GraphicsMeshTest, TextsKeepShowingTheirGlyphsAfterTheAtlasGrows) {
    auto font = Font::LoadFile(Font::kDefaultPath);
    ASSERT_TRUE(font);
    Canvas* canvas = MakeCanvas();
    auto* yes = MakeGraphic<Text>("yes", canvas->transform(), {0, 0}, {300, 60});
    yes->set_font(font);
    yes->fontSize = 20;
    yes->set_text("YES");
    UiMesh before;
    // Drawn once before the growth, so that anything kept from this pass would be out of date
    // afterwards. In an atlas that doubles from 256 to 512 rows, for instance, a glyph at row 128
    // goes from v = 0.5 to 0.25.
    yes->PopulateMesh(before);
    int height = font->atlas()->height();
    // Other texts at other sizes fill the atlas until it has to grow.
    for (int size = 30; font->atlas()->height() == height; ++size)
        for (char c = 'A'; c <= 'Z'; ++c) font->GetGlyph(static_cast<char32_t>(c), size);
    UiMesh after;
    yes->PopulateMesh(after);
    ExpectQuadsShowGlyphs(*font, "YES", 20, after.vertices, 0, [](const UiVertex& v) { return v.uv; });
}

TEST_F(GraphicsMeshTest, AGlyphThatGrowsTheAtlasMidFrameLeavesTheTextsBeforeItIntact) {
    auto font = Font::LoadFile(Font::kDefaultPath);
    ASSERT_TRUE(font);
    Canvas* canvas = MakeCanvas();
    auto* no = MakeGraphic<Text>("no", canvas->transform(), {0, -200}, {300, 60});
    no->set_font(font);
    no->fontSize = 20;
    no->set_text("NO");
    // Drawn after the first text, a glyph taller than the fresh atlas makes it grow.
    auto* big = MakeGraphic<Text>("big", canvas->transform(), {0, 100}, {600, 600});
    big->set_font(font);
    big->fontSize = 400;
    big->set_text("W");
    int height = font->atlas()->height();
    CanvasBatcher batcher;
    const UiDrawList& list = batcher.BuildOverlays();
    // Without growth during the build the check below would prove nothing. "NO" is drawn first, so
    // its vertices start at index 0 and were made before the big glyph was needed; they must still
    // suit the atlas as it is at the end.
    ASSERT_GT(font->atlas()->height(), height);
    ExpectQuadsShowGlyphs(*font, "NO", 20, list.vertices, 0, [](const UiDrawVertex& v) { return Vector2(v.u, v.v); });
}

// Glyphs are kept per pixel size and character: asked for in any order, at several sizes, letters
// and characters beyond ASCII, each is the rasteriser's own glyph at that size and its atlas block
// holds its picture; again after the atlas started afresh.
TEST_F(GraphicsMeshTest, EachGlyphIsItsCharacterAtItsSizeBeforeAndAfterAFreshAtlas) {
    auto font = Font::LoadFile(Font::kDefaultPath);
    ASSERT_TRUE(font);
    std::string error;
    auto source = OpenFreeTypeFont(Font::kDefaultPath, &error);
    ASSERT_TRUE(source) << error;
    struct Case {
        char32_t c;
        int size;
    };
    // Characters and sizes are mixed so that a glyph looked up by only one of the two would return
    // the wrong picture, as with the two sizes of 'A' or 'g'.
    const Case cases[] = {{U'A', 12}, {U'A', 20}, {U'\u00e9', 12}, {U'g', 20}, {U'\u20ac', 20}, {U'\u20ac', 12}, {U'7', 12}, {U'g', 33}};
    auto expectOwnGlyphs = [&](const char* when) {
        // The atlas is fetched anew at each call, because it changes between the calls below.
        const Texture2D* atlas = font->atlas();
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(when) + ", U+" + std::to_string(static_cast<unsigned>(k.c)) + " at " + std::to_string(k.size));
            const Font::Glyph& g = font->GetGlyph(k.c, k.size);
            FontSource::GlyphBitmap bm;
            ASSERT_TRUE(source->Render(k.c, k.size, bm));
            EXPECT_EQ(g.advance, bm.advance);
            EXPECT_EQ(g.box.width, static_cast<float>(bm.width));
            EXPECT_EQ(g.box.height, static_cast<float>(bm.height));
            EXPECT_EQ(g.box.x, bm.left);
            ASSERT_TRUE(g.visible);
            int differ = 0;
            for (int y = 0; y < bm.height; ++y)
                for (int x = 0; x < bm.width; ++x)
                    if (atlas->GetPixel32(g.atlasX + x, g.atlasY + bm.height - 1 - y).a != bm.coverage[static_cast<size_t>(y) * bm.width + x])
                        ++differ;
            EXPECT_EQ(differ, 0);
            EXPECT_NEAR(g.uvMin.x * static_cast<float>(atlas->width()), static_cast<float>(g.atlasX), 1e-3f);
            EXPECT_NEAR(g.uvMin.y * static_cast<float>(atlas->height()), static_cast<float>(g.atlasY), 1e-3f);
        }
    };
    expectOwnGlyphs("first use");
    // The second round asks for the same glyphs again, which must match as they did on first use.
    expectOwnGlyphs("kept");
    EXPECT_EQ(font->Metrics(20).lineHeight, source->Metrics(20).lineHeight);
    const std::uint64_t generation = font->atlasGeneration();
    const int height = font->atlas()->height();
    // Runs until the generation number changes, which the next check ties to a taller atlas. Sizes
    // start at 40, above those in cases, so the compared glyphs are not the ones asked for here.
    for (int size = 40; font->atlasGeneration() == generation; ++size)
        for (char c = 'A'; c <= 'Z'; ++c) font->GetGlyph(static_cast<char32_t>(c), size);
    EXPECT_GT(font->atlas()->height(), height);
    expectOwnGlyphs("grown atlas");
    // A height below twice the first one is the sign of a fresh start. The sizes cycle through 40
    // to 199, and the cap of 2000 rounds ends the loop if that start never comes.
    for (int size = 40, sizes = 0; sizes < 2000 && font->atlas()->height() >= height * 2; ++size, ++sizes)
        for (char c = 'A'; c <= 'Z'; ++c) font->GetGlyph(static_cast<char32_t>(c), 40 + size % 160);
    ASSERT_LT(font->atlas()->height(), height * 2) << "the atlas never started afresh";
    expectOwnGlyphs("fresh atlas");
    EXPECT_EQ(font->Metrics(12).ascender, source->Metrics(12).ascender);
}

TEST_F(GraphicsMeshTest, AnAtlasThatWouldPassItsLimitStartsAfreshAndTextsStillShow) {
    auto font = Font::LoadFile(Font::kDefaultPath);
    ASSERT_TRUE(font);
    Canvas* canvas = MakeCanvas();
    auto* label = MakeGraphic<Text>("label", canvas->transform(), {0, 0}, {300, 60});
    label->set_font(font);
    label->fontSize = 24;
    label->set_text("GEMS");
    UiMesh mesh;
    label->PopulateMesh(mesh);
    // Minutes of texts at ever new sizes: the atlas stays within its limit.
    std::uint64_t generation = font->atlasGeneration();
    int maxHeight = 0, sizes = 0;
    // maxHeight starts at 0 so that the first round runs. It keeps the peak, so the loop ends at
    // the first check that finds the atlas lower than it has been.
    for (int size = 40; sizes < 2000 && font->atlas()->height() >= maxHeight; ++size, ++sizes) {
        for (char c = 'A'; c <= 'Z'; ++c) font->GetGlyph(static_cast<char32_t>(c), 40 + size % 160);
        maxHeight = std::max(maxHeight, font->atlas()->height());
    }
    EXPECT_LE(maxHeight, Font::kMaxAtlasHeight);
    EXPECT_LT(font->atlas()->height(), maxHeight) << "the atlas never started afresh";
    EXPECT_NE(font->atlasGeneration(), generation);
    mesh.Clear();
    // The label's glyphs were placed in the atlas before it started afresh, so drawing must place
    // them again and give the new coordinates.
    label->PopulateMesh(mesh);
    ExpectQuadsShowGlyphs(*font, "GEMS", 24, mesh.vertices, 0, [](const UiVertex& v) { return v.uv; });
    // Plain colour still finds the opaque corner of the fresh atlas.
    Vector2 w = Font::WhiteUv(font->atlas());
    // The white coordinate times the atlas size, cut to whole numbers, names the pixel that plain
    // graphics sample; it must be fully opaque or they would draw see-through.
    EXPECT_EQ(font->atlas()->GetPixel32(static_cast<int>(w.x * font->atlas()->width()),
                                        static_cast<int>(w.y * font->atlas()->height())).a, 255);
}

}  // namespace
