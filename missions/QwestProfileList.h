#pragma once
// Profile names of the mission chain's state: the completed missions and the arrow switch.
#include <cstdint>

#include "platform/core/TypeInfo.h"

enum class QwestProfileList : int32_t {
    QwestStatus = 0,
    QwestArrow = 1,
};

platform::TypeInfo& DescribeType(platform::TypeTag<QwestProfileList>);
