#pragma once
// The system settings; member names are their profile keys, and the progress resets keep them.
#include <cstdint>

#include "platform/core/TypeInfo.h"

enum class SystemSettingsList : int32_t {
    QualityLevel = 0,
    FarClipPlane = 1,
    SoundVolume = 2,
    MusicVolume = 3,
    PerformanceDetected = 4,
};

platform::TypeInfo& DescribeType(platform::TypeTag<SystemSettingsList>);
