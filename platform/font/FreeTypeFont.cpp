/*
 * Opens a font file as a FreeType face and serves line metrics and glyph coverage from it.
 * OpenFreeTypeFont starts the shared library, loads the face and hands it to a FreeTypeSource,
 * which owns it until destruction. Metrics and Render share the pixel size set on that one face,
 * so each selects its own before reading.
 */
#include "platform/font/FreeTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

namespace platform {
namespace {

// One library for the process: FreeType faces are cheap, the library set-up is not.
FT_Library Library() {
    // A failed start is kept too: the static is set once, so each later open also gets null.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

class FreeTypeSource final : public FontSource {
public:
    explicit FreeTypeSource(FT_Face face) : face_(face) {}
    ~FreeTypeSource() override { FT_Done_Face(face_); }

    LineMetrics Metrics(int size) override {
        Use(size);
        const FT_Size_Metrics& m = face_->size->metrics;
        LineMetrics out;
        // FreeType gives these in 64ths of a pixel: 1216 becomes 19.0.
        out.ascender = static_cast<float>(m.ascender) / 64.0f;
        out.descender = static_cast<float>(m.descender) / 64.0f;
        out.lineHeight = static_cast<float>(m.height) / 64.0f;
        return out;
    }

    bool Render(char32_t c, int size, GlyphBitmap& out) override {
        Use(size);
        FT_UInt index = FT_Get_Char_Index(face_, c);
        // Index 0 is the font's missing-glyph shape; it is drawn only if the font lacks '?' as
        // well.
        if (index == 0 && c != 0) index = FT_Get_Char_Index(face_, U'?');
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) return false;
        FT_GlyphSlot g = face_->glyph;
        out.width = static_cast<int>(g->bitmap.width);
        out.height = static_cast<int>(g->bitmap.rows);
        out.left = static_cast<float>(g->bitmap_left);
        out.top = static_cast<float>(g->bitmap_top);
        out.advance = static_cast<float>(g->advance.x) / 64.0f;
        out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
        // Rows in FreeType's buffer are pitch bytes apart, which can exceed the width; the copy is
        // packed.
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.coverage[static_cast<size_t>(y) * out.width + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
        return true;
    }

private:
    void Use(int size) {
        // Compares the requested size, not the clamped one: 0 is remembered as 0 but set as 1
        // pixel.
        if (size == size_) return;
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size > 0 ? size : 1));
        size_ = size;
    }
    FT_Face face_;
    int size_ = -1;
};

}  // namespace

std::unique_ptr<FontSource> OpenFreeTypeFont(const std::string& path, std::string* error) {
    FT_Library lib = Library();
    if (!lib) {
        if (error) *error = "the font library did not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        if (error) *error = "missing or not a font file";
        return nullptr;
    }
    return std::make_unique<FreeTypeSource>(face);
}

}  // namespace platform
