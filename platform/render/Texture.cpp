/*
 * Holds pictures in memory and moves them between PNG data and pixels, and keeps a table of which
 * texture each sprite shows. Texture2D stores its rows from the bottom while PNG data runs from
 * the top, so LoadImage, EncodeToPNG and TextureAssets::Load flip the rows; WritePng and ReadPng
 * pass them on unflipped. TextureAssets resolves a relative path, decodes the file once and keeps
 * the texture under that path. Sprites are entered by address in the same cache, under one mutex,
 * and leave it when their last owner lets go.
 */
#include "platform/render/Texture.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// Ids start at 1 and count up atomically, so textures made on several threads still get different
// ones. A GPU copy can be filed under the id without being mistaken for that of a later texture at
// the same address.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// What a sprite shows, kept beside the sprite. The shared pointer keeps the texture alive as long
// as the sprite's entry exists.
struct SpriteInfo {
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    float pixelsPerUnit = 100.0f;
    std::string path;  // the picture under data/ it shows whole, when it came from a file
};

// One mutex guards both maps. It is not recursive, and the deleter of sprites from CreateSprite
// takes it, so the last reference to such a sprite must not be dropped while it is held.
struct AssetCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Texture2D>> textures;
    // The keys are bare addresses and own nothing; the deleter set in CreateSprite removes the
    // entry.
    std::map<const Sprite*, SpriteInfo> sprites;
};
AssetCache& Cache() {
    static AssetCache c;
    return c;
}

// Second half of a read: the caller has already begun it and checked the sides. The format has to
// be set before the size is asked for, as PNG_IMAGE_SIZE depends on it: at four bytes a pixel, the
// largest picture of 16384 by 16384 takes 1 GiB. The width and height are written on success only,
// but the buffer has been resized even when decoding fails.
bool DecodePng(png_image& image, std::vector<std::uint8_t>& out, int& w, int& h) {
    image.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return true;
}

// A full-size decode of a hostile file could exhaust memory; pictures stay below this.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

// Starts out light grey and opaque. A side of zero or less, or above kMaxSide, throws.
Texture2D::Texture2D(int width, int height) : width_(width), height_(height), id_(NextTextureId()) {
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxSide) || height > static_cast<int>(kMaxSide))
        throw ArgumentException("Texture2D: size out of range");
    pixels_.assign(static_cast<size_t>(width) * height, Color32(205, 205, 205, 255));
}
// A copy takes the pixels and settings but gets an id of its own and starts again at version 1, so
// later edits to either one do not touch the other's GPU copy.
Texture2D::Texture2D(const Texture2D& o)
    : name(o.name), filterMode(o.filterMode), wrapMode(o.wrapMode), width_(o.width_), height_(o.height_), pixels_(o.pixels_),
      id_(NextTextureId()) {}

Color32 Texture2D::GetPixel32(int x, int y) const {
    // Clamped, as a texture read at the border.
    x = x < 0 ? 0 : (x >= width_ ? width_ - 1 : x);
    // With a height of 4, y = -1 reads row 0 and y = 7 reads row 3.
    y = y < 0 ? 0 : (y >= height_ ? height_ - 1 : y);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}
void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Writes outside the picture are dropped, not clamped, so drawing over an edge does not smear
    // the border pixels. The version stays as it is until Apply.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = Color32(c);
}
// The count must match the present size, so call Resize first when the size changes. The version
// is left alone: pixels already on the GPU are replaced only after Apply.
void Texture2D::SetPixels32(std::vector<Color32> p) {
    if (p.size() != pixels_.size()) throw ArgumentException("Texture2D.SetPixels32: wrong number of pixels");
    pixels_ = std::move(p);
}
void Texture2D::Resize(int w, int h) {
    if (w <= 0 || h <= 0 || w > static_cast<int>(kMaxSide) || h > static_cast<int>(kMaxSide))
        throw ArgumentException("Texture2D: size out of range");
    width_ = w;
    height_ = h;
    // The old picture is not kept or scaled; everything becomes opaque black.
    pixels_.assign(static_cast<size_t>(w) * h, Color32(0, 0, 0, 255));
    ++version_;
}

// Decodes into a local buffer and touches the members only after that has succeeded, which is what
// leaves the texture unchanged on failure.
bool Texture2D::LoadImage(const std::vector<std::uint8_t>& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png.empty() || !png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    // Checked from the header alone, before any memory is set aside for pixels.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!DecodePng(image, rgba, w, h)) return false;
    width_ = w;
    height_ = h;
    pixels_.resize(static_cast<size_t>(w) * h);
    // PNG rows run from the top; textures from the bottom.
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels_[static_cast<size_t>(h - 1 - y) * w], &rgba[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4);
    ++version_;
    return true;
}

// Returns an empty vector when the encoder fails. Rows are flipped into a temporary buffer first,
// so row 0 of the PNG is the texture's top row.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y)
        std::memcpy(&rows[static_cast<size_t>(y) * width_ * 4], &pixels_[static_cast<size_t>(height_ - 1 - y) * width_],
                    static_cast<size_t>(width_) * 4);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // Compressed once, quickly, into room for the largest result: large generated pictures
    // otherwise spend seconds in the compressor.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // Goes in as the room available and comes back as the bytes written, hence the resize after
    // the call.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // A buffer longer than the picture needs is accepted and the rest ignored; a shorter one is
    // refused, as the encoder would read past its end.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    return DecodePng(image, rgba, width, height);
}

// The path is judged after its dots are folded: "a/../b.png" becomes "b.png" and passes, while
// "a/../../b.png" becomes "../b.png" and gives an empty result. When FindDataFile finds nothing,
// the place under dataPath is returned anyway, so a result does not mean that the file exists.
std::string TextureAssets::ResolveDataPath(const std::string& relativePath) {
    namespace fs = std::filesystem;
    if (relativePath.empty()) return {};
    fs::path rel(relativePath);
    // A root name alone, such as a drive letter in "C:b.png" on Windows, does not make a path
    // absolute, so it is tested separately.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return {};
    for (const fs::path& part : rel.lexically_normal())
        if (part == "..") return {};
    std::string found = Application::FindDataFile(relativePath);
    return found.empty() ? (fs::path(Application::dataPath()) / rel.lexically_normal()).string() : found;
}

std::shared_ptr<Texture2D> TextureAssets::Load(const std::string& relativePath) {
    AssetCache& c = Cache();
    {
        // Held for the lookup only; reading and decoding run without the lock, so a slow file does
        // not hold up other users of the cache.
        std::lock_guard<std::mutex> lock(c.mutex);
        auto it = c.textures.find(relativePath);
        if (it != c.textures.end()) return it->second;
    }
    std::string full = ResolveDataPath(relativePath);
    if (full.empty()) {
        Debug::LogError("Texture path outside the data folder refused: " + relativePath);
        return nullptr;
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // A failure is not remembered: the next call for the same path tries the file again and logs
    // again.
    if (!ReadPng(full, w, h, rgba)) {
        Debug::LogError("Cannot load texture " + relativePath);
        return nullptr;
    }
    // The constructor would fill a full-size texture with grey for nothing, so it begins at one
    // pixel and Resize gives it its real size, which SetPixels32 then requires.
    auto tex = std::make_shared<Texture2D>(1, 1);
    tex->Resize(w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(h - 1 - y) * w], &rgba[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4);
    tex->SetPixels32(std::move(px));
    tex->name = std::filesystem::path(relativePath).stem().string();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.textures[relativePath] = tex;
    return tex;
}

// Gives back a second shared pointer to the same sprite, whose deleter holds the first one. That
// lets the table entry go at the moment the last outside owner does. A null texture gives a null
// sprite, and a scale that is not above zero becomes 100.
std::shared_ptr<Sprite> TextureAssets::CreateSprite(std::shared_ptr<Texture2D> texture, const Rect& rect, float pixelsPerUnit) {
    if (!texture) return nullptr;
    auto sprite = Sprite::Create(texture->name);
    AssetCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Entries of sprites that are gone are dropped here; a new sprite may reuse an old address.
    c.sprites[sprite.get()] = SpriteInfo{std::move(texture), rect, pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f, {}};
    return std::shared_ptr<Sprite>(sprite.get(), [keep = sprite](Sprite* s) mutable {
        AssetCache& cache = Cache();
        std::lock_guard<std::mutex> l(cache.mutex);
        // The entry goes before the sprite's memory is released; the other way round, a new sprite
        // at this address could lose its own entry.
        cache.sprites.erase(s);
        keep.reset();
    });
}

std::shared_ptr<Sprite> TextureAssets::LoadSprite(const std::string& relativePath, float pixelsPerUnit) {
    auto tex = Load(relativePath);
    if (!tex) return nullptr;
    auto sprite = CreateSprite(tex, Rect(0.0f, 0.0f, static_cast<float>(tex->width()), static_cast<float>(tex->height())), pixelsPerUnit);
    AssetCache& c = Cache();
    // Taken only after CreateSprite has returned, since that call locks the same mutex.
    std::lock_guard<std::mutex> lock(c.mutex);
    c.sprites[sprite.get()].path = relativePath;
    return sprite;
}

// A sprite that is not in the table gives an empty string, the same answer as one made over a
// run-time texture.
std::string TextureAssets::PathOf(const Sprite* sprite) {
    AssetCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.sprites.find(sprite);
    return it == c.sprites.end() ? std::string() : it->second.path;
}

std::shared_ptr<Texture2D> TextureAssets::TextureOf(const Sprite* sprite) {
    AssetCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.sprites.find(sprite);
    return it == c.sprites.end() ? nullptr : it->second.texture;
}
Rect TextureAssets::RectOf(const Sprite* sprite) {
    AssetCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.sprites.find(sprite);
    return it == c.sprites.end() ? Rect() : it->second.rect;
}
// Unknown sprites answer 100, the default scale of CreateSprite.
float TextureAssets::PixelsPerUnitOf(const Sprite* sprite) {
    AssetCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.sprites.find(sprite);
    return it == c.sprites.end() ? 100.0f : it->second.pixelsPerUnit;
}
// Lets go of the cache's own references only. Textures still in use live on, and sprites keep
// theirs, but a later Load of the same path reads the file again and returns a different texture
// with a new id.
void TextureAssets::ClearCache() {
    AssetCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.textures.clear();
}

}  // namespace platform
