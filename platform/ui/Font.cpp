#include "platform/ui/Font.h"

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace platform {

Font::Font(std::unique_ptr<FontSource> source, std::string name) : source_(std::move(source)), name_(std::move(name)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFile(const std::string& path) {
    Debug::LogError("Font: cannot open " + path);
    return nullptr;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> f = [] {
        auto loaded = LoadFile(kDefaultPath);
        return loaded ? loaded : std::make_shared<Font>(nullptr, "Fixed");
    }();
    return f;
}

bool Font::CheckDefault() { return Default()->hasPictures(); }

FontSource::LineMetrics Font::Metrics(int size) {
    if (auto it = metrics_.find(size); it != metrics_.end()) return it->second;
    FontSource::LineMetrics m;
    if (source_) m = source_->Metrics(size);
    else m = {0.8f * size, -0.2f * size, 1.2f * size};
    metrics_[size] = m;
    return m;
}

const Font::Glyph& Font::GetGlyph(char32_t c, int size) {
    std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | c;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    g.advance = 0.6f * size;
    glyphs_[key] = g;
    return glyphs_[key];
}

void Font::Place(FontSource::GlyphBitmap&, Glyph&) {}

}  // namespace platform
