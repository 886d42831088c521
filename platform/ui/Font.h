#pragma once
// A typeface at any pixel size: glyph metrics for layout and glyph pictures packed into one atlas
// texture for drawing. The pictures come from a rasteriser (FreeType, in platform/font); without a
// font file a font still lays text out with plain fixed metrics and draws nothing.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

namespace platform {

class Texture2D;

// A font file opened by a rasteriser.
class FontSource {
public:
    virtual ~FontSource() = default;
    struct LineMetrics {
        float ascender = 0.0f, descender = 0.0f, lineHeight = 0.0f;  // pixels; descender below zero
    };
    struct GlyphBitmap {
        int width = 0, height = 0;
        float left = 0.0f, top = 0.0f, advance = 0.0f;  // bearing from the pen on the baseline
        std::vector<std::uint8_t> coverage;             // rows from the top
    };
    virtual LineMetrics Metrics(int pixelSize) = 0;
    virtual bool Render(char32_t c, int pixelSize, GlyphBitmap& out) = 0;
};

class Font {
public:
    // The path of the font every text uses unless given another.
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit Font(std::unique_ptr<FontSource> source, std::string name);
    ~Font();
    // Null (with an error logged) when the file cannot be opened.
    static std::shared_ptr<Font> LoadFile(const std::string& path);
    // The default font, opened once; fixed metrics with an error logged when its file is missing.
    static std::shared_ptr<Font> Default();
    // Opens the default font now and says whether it was found (the game calls it at start-up).
    static bool CheckDefault();

    const std::string& name() const { return name_; }
    bool hasPictures() const { return source_ != nullptr; }

    struct Glyph {
        float advance = 0.0f;
        Rect box;                    // the picture relative to the pen on the baseline (y up)
        Vector2 uvMin, uvMax;        // in the atlas
        bool visible = false;
        int atlasX = 0, atlasY = 0;  // pixel place of the picture (bottom left)
    };
    // Cached per character and size; the first use rasterises into the atlas.
    const Glyph& GetGlyph(char32_t c, int pixelSize);
    FontSource::LineMetrics Metrics(int pixelSize);
    // One channel of coverage in alpha, white colour; grows as glyphs are added.
    const Texture2D* atlas() const { return atlas_.get(); }
    // Whether `t` is a font atlas, whose corner holds a block of opaque white: plain-colour quads
    // sample it at WhiteUv so they can share a batch with text.
    static bool HasWhiteBlock(const Texture2D* t);
    static Vector2 WhiteUv(const Texture2D* t);
    // Changes whenever glyph pictures move in the atlas (it grew or was cleared): texture
    // coordinates taken before are stale and meshes built from them must be built again.
    std::uint64_t atlasGeneration() const { return generation_; }
    // Changes whenever any font's atlas moves its glyphs.
    static std::uint64_t AnyAtlasGeneration();
    // The atlas never grows past this height: a font that needs more room starts a fresh atlas
    // holding only the glyphs asked for from then on (sizes and characters no longer shown drop out).
    static constexpr int kMaxAtlasHeight = 4096;

private:
    // One pixel size's glyphs: ASCII in a table made with the size, so the first use of a letter
    // or digit in play takes no memory; other characters by map.
    struct SizeGlyphs {
        int size = 0;
        bool hasMetrics = false;
        FontSource::LineMetrics metrics;
        std::array<Glyph, 128> ascii{};
        std::bitset<128> known;
        std::unordered_map<char32_t, Glyph> other;
    };
    // Kept for the font's life, through a fresh atlas too: a size asked for once is asked again.
    SizeGlyphs& SizeOf(int size);
    void Place(const FontSource::GlyphBitmap& bm, Glyph& g);
    void Grow();
    void Clear();
    void Moved();
    std::unique_ptr<FontSource> source_;
    std::string name_;
    std::vector<std::unique_ptr<SizeGlyphs>> sizes_;
    SizeGlyphs* lastSize_ = nullptr;
    FontSource::GlyphBitmap bitmap_;  // its storage serves every glyph rasterised
    std::shared_ptr<Texture2D> atlas_;
    int penX_ = 5, penY_ = 1, rowHeight_ = 4;
    std::uint64_t generation_ = 1;
    static constexpr int kAtlasWidth = 512;
};

}  // namespace platform
