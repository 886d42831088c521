/*
 * Registers the settings enum with the type system, pairing each member with its name as text; a
 * new member needs its own line here too.
 */
#include "foundation/SystemSettingsList.h"

#include "platform/core/Serializer.h"

platform::TypeInfo& DescribeType(platform::TypeTag<SystemSettingsList>) {
    using E = SystemSettingsList;
    return platform::TypeBuilder<E>("SystemSettingsList")
        .Value("QualityLevel", E::QualityLevel)
        .Value("FarClipPlane", E::FarClipPlane)
        .Value("SoundVolume", E::SoundVolume)
        .Value("MusicVolume", E::MusicVolume)
        .Value("PerformanceDetected", E::PerformanceDetected)
        .Info();
}
