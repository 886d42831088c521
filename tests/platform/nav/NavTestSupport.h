#pragma once
// Small worlds baked in memory for the navigation tests: flat ground with what a case needs on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nav/Navigation.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"

namespace nav_test {

using namespace platform;

// 60 x 60 of ground (top at y = 0) centred on the origin.
inline NavigationSource Ground(float half = 30.0f) {
    return NavigationBake::Box(Vector3(0, -0.5f, 0), Vector3(2 * half, 1, 2 * half), Quaternion::identity(), NavigationMesh::kGroundArea);
}

// A building of 10 x 10, 10 high, on the ground at the origin.
inline NavigationSource Building(const Vector3& centre = Vector3(0, 5, 0), const Vector3& size = Vector3(10, 10, 10)) {
    return NavigationBake::Box(centre, size, Quaternion::identity(), NavigationMesh::kGroundArea);
}

inline NavigationBakeSettings SmallTiles() {
    NavigationBakeSettings s;
    s.tileCells = 64;
    return s;
}

inline std::string Bake(const std::vector<NavigationSource>& sources) {
    NavigationBakeResult r = NavigationBake::Bake(sources, SmallTiles());
    EXPECT_TRUE(r.error.empty()) << r.error;
    return r.bytes;
}

// Ground with one building in its middle.
inline const std::string& TownBytes() {
    static const std::string bytes = Bake({Ground(), Building()});
    return bytes;
}

// Land west of x = -5 and east of x = 5, water between, and a land bridge across the north (z 22 .. 30).
inline const std::string& HarbourBytes() {
    static const std::string bytes = Bake({
        NavigationBake::Box(Vector3(-17.5f, -0.5f, 0), Vector3(25, 1, 60), Quaternion::identity(), NavigationMesh::kGroundArea),
        NavigationBake::Box(Vector3(17.5f, -0.5f, 0), Vector3(25, 1, 60), Quaternion::identity(), NavigationMesh::kGroundArea),
        NavigationBake::Box(Vector3(0, -0.5f, 26), Vector3(10, 1, 8), Quaternion::identity(), NavigationMesh::kGroundArea),
        NavigationBake::Box(Vector3(0, -1.5f, -4), Vector3(10, 3, 52), Quaternion::identity(), NavigationMesh::kWaterArea),
    });
    return bytes;
}

class NavTest : public testing_support::EngineTest {
protected:
    void Load(const std::string& bytes) { ASSERT_TRUE(NavigationMesh::LoadBytes(bytes, "test")); }

    NavigationAgent* MakeAgent(const std::string& name, const Vector3& at, float radius = 0.4f) {
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(at);
        auto* a = go->AddComponent<NavigationAgent>();
        a->set_radius(radius);
        a->set_height(1.8f);
        return a;
    }

    // Frames of 1/50 s until `done` holds or `seconds` pass; whether it held.
    template <class Done>
    bool RunUntil(float seconds, Done done) {
        for (float t = 0; t < seconds; t += 0.02f) {
            Frame(0.02f);
            if (done()) return true;
        }
        return false;
    }
};

}  // namespace nav_test
