#pragma once
// A picture shown by user-interface images. Its texture and rectangle are kept by TextureAssets
// (TextureOf, RectOf); the border marks the edges a sliced image keeps unstretched.
#include <memory>
#include <string>

#include "platform/math/Vector4.h"

namespace platform {

struct Sprite {
    std::string name;
    // Left, bottom, right, top, in the picture's pixels.
    Vector4 border;
    explicit Sprite(std::string n = "") : name(std::move(n)) {}
    static std::shared_ptr<Sprite> Create(const std::string& n) { return std::make_shared<Sprite>(n); }
};

}  // namespace platform
