#pragma once
// A humanoid's gait or the ride-on prop it uses.
#include <cstdint>

#include "platform/core/TypeInfo.h"

enum class HumanoidBehaiviour : int32_t { Walk = 0, Idel = 1, SkateBoard = 2, HoverBoard = 3, Gyro = 4, SmallBicycle = 5 };
platform::TypeInfo& DescribeType(platform::TypeTag<HumanoidBehaiviour>);
