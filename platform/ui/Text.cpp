/*
 * Turns a string into lines and then into textured quads, one for each visible glyph. BreakLines
 * does the wrapping for drawing, for best fit and for the preferred sizes. PopulateMesh calls
 * BuildQuads only when the version, settings, scale, rectangle or font atlas has changed, and
 * otherwise repeats the cached vertices. Drawing measures glyphs in screen pixels and divides by
 * the canvas scale, while preferred sizes are measured at scale 1. Both paths use lines_ as
 * scratch space, so its content holds only until the next BreakLines into it.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/detail/Key.h"

namespace platform {
namespace {

// Decodes one UTF-8 character at `i` and moves past it; bad bytes read as '?'.
char32_t Next(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a character.
    // For C3 A9, n is 1, the lead keeps its low five bits (3), and 3 << 6 joined with 0x29 gives
    // 0xE9.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) {
        ++i;
        return n == 0 ? c : U'?';
    }
    char32_t cp = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // still read.
            ++i;
            return U'?';
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(n) + 1;
    return cp;
}

// The anchors are numbered row by row, three to a row: LowerCenter is 7, so 7 % 3 = 1 (centre) and
// 7 / 3 = 2 (lower).
int AlignH(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int AlignV(TextAnchor a) { return static_cast<int>(a) / 3; }  // 0 upper, 1 middle, 2 lower

}  // namespace

Font& Text::usedFont() const {
    if (font_) return *font_;
    static Font* const fallback = Font::Default().get();  // the default font lives as long as the program
    return *fallback;
}

// Fills lines greedily and leaves at least one line, even for empty text. With glyphs 10 wide and
// a limit of 50, "abc defg" overflows at 'e': the line ends before 'd' with width 40, 'd' carries
// its 10 down, and the trim at the end takes the first line back to 30.
void Text::BreakLines(const std::string& text, Font& font, int pixelSize, float maxWidth, std::vector<Line>& out) {
    out.clear();
    Line line;
    float lineWidth = 0.0f;
    size_t wordStart = 0;     // where the current word begins
    float widthAtWord = 0.0f; // line width before the current word
    bool inWord = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t at = i;
        char32_t c = Next(text, i);
        if (c == U'\n') {
            line.end = at;
            line.width = lineWidth;
            out.push_back(line);
            line = Line{i, i, 0.0f};
            lineWidth = 0.0f;
            inWord = false;
            continue;
        }
        float adv = font.GetGlyph(c, pixelSize).advance;
        bool space = c == U' ' || c == U'\t';
        if (space) {
            inWord = false;
            lineWidth += adv;  // trailing spaces may pass the edge
            continue;
        }
        if (!inWord) {
            inWord = true;
            wordStart = at;
            widthAtWord = lineWidth;
        }
        // The second test keeps at least one character on a line, so a limit narrower than a glyph
        // still moves forward.
        if (lineWidth + adv > maxWidth && at > line.begin) {
            if (wordStart > line.begin) {
                // The whole word moves down.
                line.end = wordStart;
                line.width = widthAtWord;
                out.push_back(line);
                line = Line{wordStart, wordStart, 0.0f};
                lineWidth -= widthAtWord;
            } else {
                // A word longer than the line is cut here.
                line.end = at;
                line.width = lineWidth;
                out.push_back(line);
                line = Line{at, at, 0.0f};
                lineWidth = 0.0f;
                wordStart = at;
            }
            widthAtWord = 0.0f;
        }
        lineWidth += adv;
    }
    line.end = text.size();
    line.width = lineWidth;
    out.push_back(line);
    // Spaces at the end of a line do not count for its width (alignment).
    for (Line& l : out) {
        size_t e = l.end;
        while (e > l.begin && (text[e - 1] == ' ' || text[e - 1] == '\t')) {
            --e;
            l.width -= font.GetGlyph(static_cast<char32_t>(text[e]), pixelSize).advance;
        }
        l.end = e;
    }
}

float Text::PixelScale() const {
    Canvas* c = canvas();
    float s = c ? c->rootCanvas()->scaleFactor() : 1.0f;
    // Layout divides by this scale, so zero or a negative factor is replaced by 1.
    return s > 0.0f ? s : 1.0f;
}

// Binary search, which relies on larger sizes not fitting where a smaller one failed. When even
// the minimum is too big, it is returned anyway.
int Text::SizeThatFits(float width, float height, float scale) const {
    Font& f = usedFont();
    auto fits = [&](int size) {
        int px = std::max(1, static_cast<int>(std::lround(size * scale)));
        std::vector<Line> lines;
        float maxW = horizontalOverflow == HorizontalWrapMode::Wrap ? width * scale : 1e30f;
        BreakLines(text_, f, px, maxW, lines);
        float lh = f.Metrics(px).lineHeight * lineSpacing;
        float h = lh * static_cast<float>(lines.size());
        // Without wrapping this shrinks long lines to the width; with wrapping it catches a single
        // glyph wider than the rectangle. Half a pixel of slack absorbs rounding.
        for (const Line& l : lines)
            if (l.width > width * scale + 0.5f) return false;
        return h <= height * scale + 0.5f;
    };
    int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
    if (!fits(lo)) return lo;
    while (lo < hi) {
        // Rounds up: with lo 24 and hi 25 the middle is 25, whereas 24 would fit again and never
        // end the loop.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

int Text::FittedSize() const {
    if (!resizeTextForBestFit) return fontSize;
    Rect r = rectTransform()->rect();
    return SizeThatFits(r.width, r.height, 1.0f);
}

std::uint64_t Text::LayoutKey() const {
    detail::Key k;
    k << SettingsKey() << static_cast<std::uint64_t>(textHash_);
    return k.k;
}

std::uint64_t Text::SettingsKey() const {
    detail::Key k;
    k << fontSize << alignment << lineSpacing << horizontalOverflow << verticalOverflow << resizeTextForBestFit << resizeTextMinSize
      << resizeTextMaxSize << &usedFont();
    return k.k;
}

void Text::PopulateMesh(UiMesh& out) const {
    Rect r = rectTransform()->rect();
    float scale = PixelScale();
    std::uint64_t key = SettingsKey();
    Font& f = usedFont();
    bool same = cacheVersion_ == version() && cacheSettings_ == key && cacheScale_ == scale && cacheRect_ == r &&
                cacheAtlas_ == f.atlasGeneration();
    if (!same) {
        cacheVersion_ = version();
        cacheSettings_ = key;
        cacheScale_ = scale;
        cacheRect_ = r;
        // A glyph added while building can move the others (the atlas grows or starts afresh):
        // the quads are built again from the moved pictures.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Read before building, so a change during the build shows as a difference. If all
            // three attempts see one, the stored generation stays behind and the next call builds
            // again.
            cacheAtlas_ = f.atlasGeneration();
            BuildQuads(r, scale);
            if (cacheAtlas_ == f.atlasGeneration()) break;
        }
    }
    out.vertices.insert(out.vertices.end(), cache_.vertices.begin(), cache_.vertices.end());
}

// Counts bytes, which in UTF-8 are never fewer than the characters, so the room is enough.
void Text::ReserveForText() const {
    // Four corners a character at most, here and in what the batcher keeps: a text shown for the
    // first time in play finds its room.
    if (cache_.vertices.capacity() < 4 * text_.size()) cache_.vertices.reserve(4 * text_.size());
    if (Internal_Kept().vertices.capacity() < 4 * text_.size()) Internal_Kept().vertices.reserve(4 * text_.size());
    if (lines_.capacity() < 4) lines_.reserve(4);
}

void Text::BuildQuads(const Rect& r, float scale) const {
    ReserveForText();
    cache_.Clear();
    Font& f = usedFont();
    int size = resizeTextForBestFit ? SizeThatFits(r.width, r.height, scale) : fontSize;
    fittedSize_ = size;
    int px = std::max(1, static_cast<int>(std::lround(size * scale)));
    float inv = 1.0f / scale;
    float maxW = horizontalOverflow == HorizontalWrapMode::Wrap ? r.width * scale : 1e30f;
    BreakLines(text_, f, px, maxW, lines_);
    FontSource::LineMetrics m = f.Metrics(px);
    float lh = m.lineHeight * lineSpacing * inv;
    float asc = m.ascender * inv;
    size_t count = lines_.size();
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        // Only whole lines that fit the height are shown.
        float room = r.height - (asc - m.descender * inv);
        // With height 40, ascender 12, descender -4 and a line step of 16, room is 24 and 1 + 24.5
        // / 16 gives 2 lines. The lower bound on lh prevents a division by zero.
        size_t fit = room < -0.5f ? 0 : 1 + static_cast<size_t>(std::max(0.0f, room + 0.5f) / std::max(lh, 0.0001f));
        count = std::min(count, fit);
    }
    float block = count == 0 ? 0.0f : asc - m.descender * inv + lh * static_cast<float>(count - 1);
    float top;
    switch (AlignV(alignment)) {
        case 0: top = r.yMax(); break;
        case 1: top = r.center().y + block * 0.5f; break;
        default: top = r.yMin() + block; break;
    }
    Color32 col(color());
    for (size_t li = 0; li < count; ++li) {
        const Line& l = lines_[li];
        float w = l.width * inv;
        float x = AlignH(alignment) == 0 ? r.xMin() : AlignH(alignment) == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
        float baseline = top - asc - lh * static_cast<float>(li);
        size_t i = l.begin;
        while (i < l.end) {
            char32_t c = Next(text_, i);
            const Font::Glyph& g = f.GetGlyph(c, px);
            if (g.visible) {
                Vector2 mn(x + g.box.x * inv, baseline + g.box.y * inv);
                Vector2 mx = mn + g.box.size() * inv;
                cache_.AddQuad(mn, mx, g.uvMin, g.uvMax, col);
            }
            x += g.advance * inv;
        }
    }
}

const Texture2D* Text::mainTexture() const { return usedFont().atlas(); }

void Text::Prefer() const {
    float width = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform()->rect().width : 1e30f;
    std::uint64_t key = SettingsKey();
    if (prefVersion_ == version() && prefSettings_ == key && prefForWidth_ == width) return;
    prefVersion_ = version();
    prefSettings_ = key;
    prefForWidth_ = width;
    Font& f = usedFont();
    // The unwrapped pass gives the width and the wrapped one the height, both at fontSize even
    // when best fit is on.
    BreakLines(text_, f, fontSize, 1e30f, lines_);
    prefWidth_ = 0.0f;
    for (const Line& l : lines_) prefWidth_ = std::max(prefWidth_, l.width);
    BreakLines(text_, f, fontSize, width, lines_);
    FontSource::LineMetrics m = f.Metrics(fontSize);
    prefHeight_ = m.ascender - m.descender + m.lineHeight * lineSpacing * static_cast<float>(lines_.size() - 1);
}

float Text::preferredWidth() const {
    Prefer();
    return prefWidth_;
}

float Text::preferredHeight() const {
    Prefer();
    return prefHeight_;
}

}  // namespace platform
