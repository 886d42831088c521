/*
 * Fixes each kind to an explicit 32-bit number, with None below zero and Any sitting at 1 among
 * the real kinds.
 */
#pragma once
// The kinds of drivable vehicle.
#include <cstdint>

enum class VehicleType : int32_t {
    None = -1,
    Car = 0,
    Any = 1,
    Motorbike = 2,
    Bicycle = 3,
    Tank = 4,
    Copter = 5,
    Boat = 6,
    Plane = 7,
    Mech = 8,
    SkateBoard = 9,
    HoverBoard = 10,
    Gyro = 11,
};

#include "platform/core/TypeInfo.h"
platform::TypeInfo& DescribeType(platform::TypeTag<VehicleType>);
