#pragma once
// Pictures: textures in memory, PNG files, and sprites cut from textures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Sprite.h"

namespace platform {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture2D {
public:
    Texture2D(int width, int height);
    Texture2D(const Texture2D& other);

    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Pixels row by row from the bottom.
    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const { return GetPixel32(x, y); }
    void SetPixel(int x, int y, const Color& c);
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    void SetPixels32(std::vector<Color32> pixels);
    // Sends the changed pixels to the GPU copy.
    void Apply() { ++version_; }
    void Resize(int width, int height);

    // Replaces size and pixels from PNG bytes; false (texture unchanged) for anything else.
    bool LoadImage(const std::vector<std::uint8_t>& png);
    std::vector<std::uint8_t> EncodeToPNG() const;

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

private:
    int width_, height_;
    std::vector<Color32> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

// PNG files of RGBA rows from the top (what a screen capture writes). False when it cannot write.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaTopDown);
// Decodes a PNG file into RGBA rows from the top.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown);

// Pictures packaged under data/, by a relative path ("Textures/road.png"). Paths that would leave the data
// folder are refused.
class TextureAssets {
public:
    static std::shared_ptr<Texture2D> Load(const std::string& relativePath);
    // A sprite showing the whole picture; its texture is found again with TextureOf.
    static std::shared_ptr<Sprite> LoadSprite(const std::string& relativePath, float pixelsPerUnit = 100.0f);
    // A sprite over a texture made at run time.
    static std::shared_ptr<Sprite> CreateSprite(std::shared_ptr<Texture2D> texture, const Rect& rect, float pixelsPerUnit = 100.0f);
    static std::shared_ptr<Texture2D> TextureOf(const Sprite* sprite);
    static Rect RectOf(const Sprite* sprite);
    static float PixelsPerUnitOf(const Sprite* sprite);
    // The picture a sprite from LoadSprite shows; empty for sprites made over run-time textures.
    static std::string PathOf(const Sprite* sprite);
    // The full path under the data folder, or empty when the path is absolute or climbs out of it.
    static std::string ResolveDataPath(const std::string& relativePath);
    static void ClearCache();
};

}  // namespace platform
