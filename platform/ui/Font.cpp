/*
 * Serves glyphs on demand: GetGlyph looks in the table of the asked size and, on a miss, renders
 * through the source and has Place pack the bitmap into the atlas in rows from the bottom up. When
 * a row no longer fits, Place doubles the texture through Grow or, at the height limit, starts it
 * again through Clear. Both end in Moved, whose counters tell holders of texture coordinates that
 * theirs are stale. A font without a source takes the same path with fixed metrics and leaves the
 * atlas as the constructor made it.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/font/FreeTypeFont.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {
// The pointers serve as identities and are not followed. The set is first built inside a Font
// constructor or an earlier lookup, so it outlives the static default font, whose destructor still
// erases from it.
std::unordered_set<const Texture2D*>& Atlases() {
    static std::unordered_set<const Texture2D*> set;
    return set;
}
std::uint64_t g_anyGeneration = 1;

// A fresh atlas picture: transparent white with the opaque block at the corner that plain-colour
// quads in a text batch sample.
std::vector<Color32> ClearPixels(int width, int height) {
    // The empty pixels are white with zero alpha, so bilinear filtering at a glyph's edge blends
    // alpha alone and the colour does not darken.
    std::vector<Color32> clear(static_cast<size_t>(width) * height, Color32(255, 255, 255, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) clear[static_cast<size_t>(y) * width + x] = Color32(255, 255, 255, 255);
    return clear;
}
}  // namespace

std::uint64_t Font::AnyAtlasGeneration() { return g_anyGeneration; }

void Font::Moved() {
    ++generation_;
    ++g_anyGeneration;
}

bool Font::HasWhiteBlock(const Texture2D* t) { return t && Atlases().count(t) != 0; }

// At height 256 the sample sits 1.5 rows up. If the atlas then doubles to 512, the same v lands at
// row 3, still between white texels; a second doubling would put it at row 6, outside the block.
Vector2 Font::WhiteUv(const Texture2D* t) {
    // Inside the 4 x 4 block even after the atlas doubles its height once within a frame.
    return Vector2(1.5f / static_cast<float>(t->width()), 1.5f / static_cast<float>(t->height()));
}

Font::Font(std::unique_ptr<FontSource> source, std::string name) : source_(std::move(source)), name_(std::move(name)) {
    sizes_.reserve(64);
    bitmap_.coverage.reserve(64 * 64);
    atlas_ = std::make_shared<Texture2D>(kAtlasWidth, 256);
    atlas_->name = "Font atlas " + name_;
    atlas_->filterMode = FilterMode::Bilinear;
    atlas_->wrapMode = TextureWrapMode::Clamp;
    atlas_->SetPixels32(ClearPixels(kAtlasWidth, 256));
    Atlases().insert(atlas_.get());
}

// The entry goes while atlas_ is still alive. Left behind, it would make a later texture at the
// same address pass for a font atlas.
Font::~Font() { Atlases().erase(atlas_.get()); }

std::shared_ptr<Font> Font::LoadFile(const std::string& path) {
    std::string error;
    auto source = OpenFreeTypeFont(path, &error);
    if (!source) {
        Debug::LogError("Font " + path + " cannot be opened: " + error);
        return nullptr;
    }
    auto slash = path.find_last_of('/');
    return std::make_shared<Font>(std::move(source), slash == std::string::npos ? path : path.substr(slash + 1));
}

std::shared_ptr<Font> Font::Default() {
    // The result is kept whether or not the file opened, so a failed load is logged once and not
    // tried again.
    static std::shared_ptr<Font> f = [] {
        auto loaded = LoadFile(kDefaultPath);
        if (!loaded) {
            Debug::LogError(std::string("The interface font is missing (") + kDefaultPath +
                            "); install the fonts-dejavu-core package. Texts are laid out but not drawn.");
            return std::make_shared<Font>(nullptr, "Fixed");
        }
        return loaded;
    }();
    return f;
}

bool Font::CheckDefault() { return Default()->hasPictures(); }

Font::SizeGlyphs& Font::SizeOf(int size) {
    if (lastSize_ && lastSize_->size == size) return *lastSize_;
    for (auto& t : sizes_)
        if (t->size == size) return *(lastSize_ = t.get());
    // Each table has its own allocation, so growing sizes_ leaves lastSize_ and the references
    // handed out by SizeOf valid.
    sizes_.push_back(std::make_unique<SizeGlyphs>());
    lastSize_ = sizes_.back().get();
    lastSize_->size = size;
    return *lastSize_;
}

FontSource::LineMetrics Font::Metrics(int size) {
    SizeGlyphs& t = SizeOf(size);
    if (!t.hasMetrics) {
        if (source_) t.metrics = source_->Metrics(size);
        else t.metrics = {0.8f * size, -0.2f * size, 1.2f * size};
        t.hasMetrics = true;
    }
    return t.metrics;
}

// The reference is good until the atlas is cleared: Clear destroys the entries of the map, and an
// ASCII slot is written over when its letter is next asked for.
const Font::Glyph& Font::GetGlyph(char32_t c, int size) {
    SizeGlyphs& t = SizeOf(size);
    if (c < t.ascii.size()) {
        if (t.known[c]) return t.ascii[c];
    } else if (auto it = t.other.find(c); it != t.other.end()) {
        return it->second;
    }
    Glyph g;
    if (source_ && source_->Render(c, size, bitmap_)) {
        g.advance = bitmap_.advance;
        // With y up, the bottom of the box is the top bearing less the height: top 12 and height
        // 15 put it at -3, below the baseline.
        g.box = Rect(bitmap_.left, bitmap_.top - static_cast<float>(bitmap_.height), static_cast<float>(bitmap_.width),
                     static_cast<float>(bitmap_.height));
        if (bitmap_.width > 0 && bitmap_.height > 0) Place(bitmap_, g);
    } else {
        g.advance = c == U' ' ? 0.3f * size : 0.6f * size;
    }
    // Placing may have started a fresh atlas: that forgets glyphs, never the size's table.
    if (c < t.ascii.size()) {
        t.ascii[c] = g;
        t.known.set(c);
        return t.ascii[c];
    }
    return t.other.emplace(c, g).first->second;
}

void Font::Grow() {
    int w = atlas_->width(), h = atlas_->height();
    std::vector<Color32> pixels = atlas_->GetPixels32();
    // Row 0 is the bottom and the width stays the same, so the new rows go on the end and every
    // old pixel keeps its index.
    pixels.resize(static_cast<size_t>(w) * h * 2, Color32(255, 255, 255, 0));
    atlas_->Resize(w, h * 2);
    atlas_->SetPixels32(std::move(pixels));
    float fw = static_cast<float>(w), fh = static_cast<float>(h * 2);
    // Pixel places stay put and v halves: a glyph at atlasY 64 goes from 0.25 to 0.125 when 256
    // becomes 512. The glyph being placed is in no table yet, so Place works out its coordinates
    // after growing.
    auto rescale = [fw, fh](Glyph& g) {
        if (!g.visible) return;
        g.uvMin = Vector2(g.atlasX / fw, g.atlasY / fh);
        g.uvMax = Vector2((g.atlasX + g.box.width) / fw, (g.atlasY + g.box.height) / fh);
    };
    for (auto& t : sizes_) {
        for (size_t c = 0; c < t->ascii.size(); ++c)
            if (t->known[c]) rescale(t->ascii[c]);
        for (auto& [c, g] : t->other) rescale(g);
    }
    Moved();
}

void Font::Clear() {
    atlas_->Resize(kAtlasWidth, 256);
    atlas_->SetPixels32(ClearPixels(kAtlasWidth, 256));
    for (auto& t : sizes_) {
        // The old ASCII entries stay in the array, but without their known bit GetGlyph does not
        // read them.
        t->known.reset();
        t->other.clear();
    }
    // The pen starts one column right of the white block (columns 0 to 3). A row height of 4 puts
    // the next row at 1 + 4 + 1 = 6, above the block.
    penX_ = 5;
    penY_ = 1;
    rowHeight_ = 4;
    Moved();
}

void Font::Place(const FontSource::GlyphBitmap& bm, Glyph& g) {
    // A glyph too big for even an empty atlas stays invisible but keeps its advance and box, so
    // layout still leaves room for it.
    if (bm.width + 2 > kAtlasWidth || bm.height + 2 > kMaxAtlasHeight) return;
    // The spare pixel between neighbours and rows keeps bilinear sampling from picking up the next
    // glyph's edge.
    if (penX_ + bm.width + 1 > kAtlasWidth) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + bm.height + 1 > kMaxAtlasHeight) {
        // The glyph map is emptied with the picture; the caller's glyph is placed in the fresh one.
        Clear();
    }
    while (penY_ + bm.height + 1 > atlas_->height()) Grow();
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            std::uint8_t a = bm.coverage[static_cast<size_t>(y) * bm.width + x];
            // Coverage rows run from the top; the atlas from the bottom.
            atlas_->SetPixel(penX_ + x, penY_ + (bm.height - 1 - y), Color32(255, 255, 255, a));
        }
    atlas_->Apply();
    g.visible = true;
    g.atlasX = penX_;
    g.atlasY = penY_;
    // Read after any growth or clearing above, since the height may have changed.
    float fw = static_cast<float>(atlas_->width()), fh = static_cast<float>(atlas_->height());
    g.uvMin = Vector2(penX_ / fw, penY_ / fh);
    g.uvMax = Vector2((penX_ + bm.width) / fw, (penY_ + bm.height) / fh);
    penX_ += bm.width + 1;
    rowHeight_ = std::max(rowHeight_, bm.height);
}

}  // namespace platform
