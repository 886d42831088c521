#pragma once
// The benchmarks' stand-in city: a 100 x 100 grid of 6 x 8 x 6 box blocks 10 units apart (4-unit
// streets), centred on the origin.
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace bench {

inline void BuildBoxGrid() {
    for (int x = 0; x < 100; ++x)
        for (int z = 0; z < 100; ++z) {
            auto* block = platform::GameObject::Create("Block");
            block->transform()->set_position(platform::Vector3(x * 10.0f - 500.0f, 4.0f, z * 10.0f - 500.0f));
            block->transform()->set_localScale(platform::Vector3(6.0f, 8.0f, 6.0f));
            block->AddComponent<platform::BoxCollider>();
        }
}

}  // namespace bench
