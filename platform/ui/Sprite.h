#pragma once
// A picture shown by user-interface images; only its identity and name matter until drawing arrives.
#include <memory>
#include <string>

namespace platform {

struct Sprite {
    std::string name;
    explicit Sprite(std::string n = "") : name(std::move(n)) {}
    static std::shared_ptr<Sprite> Create(const std::string& n) { return std::make_shared<Sprite>(n); }
};

}  // namespace platform
