#pragma once
// Text on a canvas, laid out with a font's glyph metrics into its rectangle; and text in the world.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/math/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace platform {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    Text() = default;
    Text(const Text& o) = default;

    const std::string& text() const { return text_; }
    void set_text(const std::string& t) {
        if (t == text_) return;
        text_ = t;
        textHash_ = std::hash<std::string>()(text_);
        ReserveForText();
        SetAllDirty();
    }
    // Null uses the default font.
    const std::shared_ptr<Font>& font() const { return font_; }
    void set_font(std::shared_ptr<Font> f) {
        if (f == font_) return;
        font_ = std::move(f);
        SetAllDirty();
    }
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Best fit: the largest size in [min, max] that fits the rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The font in use and the size best fit chose (fontSize without best fit).
    Font& usedFont() const;
    int FittedSize() const;

    void PopulateMesh(UiMesh& out) const override;
    const Texture2D* mainTexture() const override;
    // Width of the longest line without wrapping; height of the lines wrapped to the rectangle.
    float preferredWidth() const override;
    float preferredHeight() const override;
    std::uint64_t LayoutKey() const override;

    // One laid-out line: the byte range of the text and its width in canvas units.
    struct Line {
        size_t begin = 0, end = 0;
        float width = 0.0f;
    };
    // Breaks the text into lines no wider than `maxWidth` (words move to the next line; a word
    // longer than a line is cut) at a pixel size.
    static void BreakLines(const std::string& text, Font& font, int pixelSize, float maxWidth, std::vector<Line>& out);

private:
    // The scale from canvas units to screen pixels (glyphs are rasterised at the drawn size).
    float PixelScale() const;
    int SizeThatFits(float width, float height, float scale) const;
    void BuildQuads(const Rect& r, float scale) const;
    void ReserveForText() const;

    std::string text_;
    std::uint64_t textHash_ = std::hash<std::string>()(std::string());  // kept with the text: the layout check reads it every frame
    std::shared_ptr<Font> font_;
    mutable std::vector<Line> lines_;
    mutable UiMesh cache_;
    mutable std::uint64_t cacheVersion_ = 0;
    mutable Rect cacheRect_;
    mutable float cacheScale_ = 0.0f;
    mutable std::uint64_t cacheAtlas_ = 0;  // the font atlas's generation the cached quads sample
    mutable int fittedSize_ = 0;
    // What else a copy of the settings changes (size, alignment, ...), compared when drawing.
    mutable std::uint64_t cacheSettings_ = 0;
    // Natural sizes, kept until the text, its settings or its width change.
    mutable std::uint64_t prefVersion_ = 0, prefSettings_ = 0;
    mutable float prefForWidth_ = -1.0f, prefWidth_ = 0.0f, prefHeight_ = 0.0f;
    void Prefer() const;
    std::uint64_t SettingsKey() const override;
};

// Text placed in the world (bars over NPCs and vehicles).
class TextMesh : public Component {
public:
    const std::string& text() const { return text_; }
    void set_text(const std::string& t) { text_ = t; }
    Color color = Color::white();
    int fontSize = 0;
    float characterSize = 1.0f;

private:
    std::string text_;
};

}  // namespace platform
