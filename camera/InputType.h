#pragma once
// What the input table holds: one slot per input type, the presets that fill it, and the groups of
// slots that can be switched off together.
#include <cstdint>

// The value is also the slot's index in the input table.
enum class InputType : int32_t {
    Pan = 0,
    Zoom = 1,
    Rotate = 2,
    Move = 3,
    Reset = 4,
    Aim = 5,
    Fire = 6,
    Crouch = 7,
    Walk = 8,
    Sprint = 9,
    Jump = 10,
    Die = 11,
    WaypointPos = 12,
    ShootRope = 13,
    MeleeArm = 14,
    MeleeFoot = 15,
    Fly = 16,
    Action = 17,
    // A marker no preset fills; the power slots follow it.
    InputLast = 18,
    Laser = 19,
    Flame = 20,
    Webthrow = 21,
    Ballonthrow = 22,
    Bubblethrow = 23,
};

constexpr int kInputTypeCount = 24;

enum class InputPreset : int32_t { ThirdPerson = 0, RTS = 1, RPG = 2, Orbit = 3, FPS = 4, Custom = 5 };

enum class InputGroup : int32_t { CameraMove = 0, Character = 1, All = 2, None = 3 };
