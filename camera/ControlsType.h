#pragma once
// The control schemes; one on-screen control panel serves each.
#include <cstdint>

enum class ControlsType : int32_t {
    None = 0,
    Any = 1,
    Character = 2,
    OnFoot = 3,
    OnFly = 4,
    Car = 5,
    Tank = 6,
    Moto = 7,
    Bike = 8,
    Boat = 9,
    Copter = 10,
    Plane = 11,
    Mech = 12,
};

// The enumerator's name, for messages.
constexpr const char* ControlsTypeName(ControlsType t) {
    constexpr const char* names[] = {"None", "Any",  "Character", "OnFoot", "OnFly",  "Car", "Tank",
                                     "Moto", "Bike", "Boat",      "Copter", "Plane", "Mech"};
    int i = static_cast<int>(t);
    return i >= 0 && i < 13 ? names[i] : "?";
}
