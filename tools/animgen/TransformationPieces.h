#pragma once
// The pieces of the car-to-robot transformation model: where each stands in the car and in the
// robot. The city generator builds the model from this table and the animation generator bakes the
// transformation between the two layouts from it, so both read one list. Positions are local to the
// model's origin (the robot's feet, the car's centre on the ground); sizes are unit-cube scales.
#include <array>

namespace transformation {

struct Layout {
    float pos[3];
    float euler[3];
    float size[3];
};

struct Piece {
    const char* name;
    const char* mesh;      // "Cube" or "Cylinder"
    const char* material;  // a material of the city's art
    Layout car;
    Layout robot;
    float start;  // share of the change (0..1) before this piece moves; it moves for kMoveShare of it
};

constexpr float kMoveShare = 0.55f;

// Wheels and doors swing out first, the body folds into the legs and torso, the head comes last.
constexpr std::array<Piece, 17> kPieces{{
    {"Body", "Cube", "RobotCarPaint", {{0, 0.62f, 0}, {0, 0, 0}, {1.8f, 0.5f, 4.3f}}, {{0, 1.3f, -0.05f}, {0, 0, 0}, {0.72f, 0.7f, 0.42f}}, 0.1f},
    {"Hood", "Cube", "RobotCarPaint", {{0, 0.9f, 1.4f}, {4, 0, 0}, {1.7f, 0.12f, 1.5f}}, {{0, 1.45f, 0.2f}, {-80, 0, 0}, {0.9f, 0.12f, 0.6f}}, 0.05f},
    {"Trunk", "Cube", "RobotCarPaint", {{0, 0.92f, -1.7f}, {0, 0, 0}, {1.7f, 0.14f, 0.9f}}, {{0, 0.95f, 0}, {0, 0, 0}, {0.62f, 0.3f, 0.4f}}, 0.2f},
    {"Cabin", "Cube", "CarGlass", {{0, 1.18f, -0.4f}, {0, 0, 0}, {1.5f, 0.5f, 1.9f}}, {{0, 1.52f, 0.27f}, {0, 0, 0}, {0.56f, 0.26f, 0.06f}}, 0.15f},
    {"Roof", "Cube", "RobotCarPaint", {{0, 1.46f, -0.45f}, {0, 0, 0}, {1.52f, 0.06f, 1.45f}}, {{0, 1.8f, 0}, {0, 0, 0}, {1.25f, 0.2f, 0.44f}}, 0.25f},
    {"StripeL", "Cube", "CarTrim", {{-0.25f, 1.5f, -0.45f}, {0, 0, 0}, {0.18f, 0.02f, 1.4f}}, {{-0.15f, 1.4f, 0.25f}, {0, 0, 0}, {0.08f, 0.6f, 0.02f}}, 0.3f},
    {"StripeR", "Cube", "CarTrim", {{0.25f, 1.5f, -0.45f}, {0, 0, 0}, {0.18f, 0.02f, 1.4f}}, {{0.15f, 1.4f, 0.25f}, {0, 0, 0}, {0.08f, 0.6f, 0.02f}}, 0.3f},
    {"DoorL", "Cube", "RobotCarPaint", {{-0.92f, 0.8f, -0.3f}, {0, 0, 0}, {0.06f, 0.55f, 1.4f}}, {{-0.75f, 1.25f, 0}, {0, 0, 0}, {0.2f, 0.95f, 0.24f}}, 0.0f},
    {"DoorR", "Cube", "RobotCarPaint", {{0.92f, 0.8f, -0.3f}, {0, 0, 0}, {0.06f, 0.55f, 1.4f}}, {{0.75f, 1.25f, 0}, {0, 0, 0}, {0.2f, 0.95f, 0.24f}}, 0.0f},
    {"LegL", "Cube", "CarTrim", {{-0.45f, 0.45f, -0.6f}, {0, 0, 0}, {0.5f, 0.25f, 1.8f}}, {{-0.22f, 0.45f, 0}, {0, 0, 0}, {0.26f, 0.9f, 0.32f}}, 0.1f},
    {"LegR", "Cube", "CarTrim", {{0.45f, 0.45f, -0.6f}, {0, 0, 0}, {0.5f, 0.25f, 1.8f}}, {{0.22f, 0.45f, 0}, {0, 0, 0}, {0.26f, 0.9f, 0.32f}}, 0.1f},
    {"WheelFL", "Cylinder", "CarTyre", {{-0.8f, 0.36f, 1.42f}, {0, 0, 90}, {0.72f, 0.12f, 0.72f}}, {{-0.78f, 1.8f, 0}, {0, 0, 90}, {0.42f, 0.1f, 0.42f}}, 0.0f},
    {"WheelFR", "Cylinder", "CarTyre", {{0.8f, 0.36f, 1.42f}, {0, 0, 90}, {0.72f, 0.12f, 0.72f}}, {{0.78f, 1.8f, 0}, {0, 0, 90}, {0.42f, 0.1f, 0.42f}}, 0.0f},
    {"WheelRL", "Cylinder", "CarTyre", {{-0.8f, 0.36f, -1.38f}, {0, 0, 90}, {0.72f, 0.12f, 0.72f}}, {{-0.4f, 0.35f, 0}, {0, 0, 90}, {0.4f, 0.1f, 0.4f}}, 0.05f},
    {"WheelRR", "Cylinder", "CarTyre", {{0.8f, 0.36f, -1.38f}, {0, 0, 90}, {0.72f, 0.12f, 0.72f}}, {{0.4f, 0.35f, 0}, {0, 0, 90}, {0.4f, 0.1f, 0.4f}}, 0.05f},
    {"Head", "Cube", "CarHub", {{0, 0.7f, 0.4f}, {0, 0, 0}, {0.3f, 0.3f, 0.3f}}, {{0, 2.08f, 0}, {0, 0, 0}, {0.3f, 0.32f, 0.3f}}, 0.45f},
    {"Visor", "Cube", "CarHeadlight", {{0, 0.66f, 2.25f}, {0, 0, 0}, {1.2f, 0.12f, 0.04f}}, {{0, 2.11f, 0.15f}, {0, 0, 0}, {0.24f, 0.06f, 0.04f}}, 0.45f},
}};

// The clips' and the controller's names, and their length in seconds (the transformer's own time).
constexpr const char* kToRobotClip = "TransformToRobot";
constexpr const char* kToCarClip = "TransformToCar";
constexpr const char* kController = "Transformation";
constexpr float kLength = 3.54f;

}  // namespace transformation
