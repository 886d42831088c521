#pragma once
// The obstacle probe of the vault: finds a steep face ahead, its top, and sorts the obstacle into a
// height class that decides which vault (if any) the body may do.
#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/physics/PhysicsTypes.h"

namespace Game::Character::CharacterController {

enum class ObstacleType : int32_t { None = 0, ObstacleLow = 1, ObstacleMedium = 2, ObstacleHigh = 3 };

struct Obstacle {
    ObstacleType Type = ObstacleType::None;
    platform::Vector3 WallPoint;   // on top of the obstacle
    platform::Vector3 WallNormal;  // of the face the forward ray met
    float Height = 0.0f;           // from the downward probe's start to the top
    float Distance = 0.0f;         // from the forward probe's start to the face
};

class ObstacleHelper {
public:
    static constexpr float HeightObstacleLow = 1.0f;
    static constexpr float HeightObstacleMid = 1.5f;
    static constexpr float HeightObstacleHigh = 3.0f;
    // Free room a body needs above a top to stand there.
    static constexpr float HeightCharacter = 2.0f;

    // Orders hits nearest first.
    struct HitComparer {
        bool operator()(const platform::RaycastHit& a, const platform::RaycastHit& b) const { return a.distance() < b.distance(); }
    };

    // The empty obstacle when there is no steep face within reach or no top above it.
    static Obstacle FindObstacle(const platform::Vector3& pos, const platform::Vector3& dir, float maxDistance, float maxHeight,
                                 int layerMask);
    // The class of a top point seen from the ground point below the body.
    static ObstacleType GetType(const platform::Vector3& ground, const platform::Vector3& wall);
};

}  // namespace Game::Character::CharacterController
