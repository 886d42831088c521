#pragma once
// What one hit-scan cast found. The aiming service owns one and every cast overwrites it, so a
// caller copies what it needs before casting again.
#include <cstdint>

#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "player/HitEntity.h"

enum class TargetType : int32_t { Enemy = 0, Default = 1, UseObject = 2, None = 3 };

struct CastResult {
    // The object whose collider the ray hit; empty when nothing was hit.
    platform::Ref<platform::GameObject> TargetObject;
    // The hit point, or the end of the ray.
    platform::Vector3 HitPosition;
    ::TargetType TargetType = ::TargetType::None;
    // The entity on the hit object; empty when there is none or when it is the caster.
    platform::Ref<::HitEntity> HitEntity;
    // The ray's unit direction.
    platform::Vector3 HitVector;
    // From the ray's origin to HitPosition.
    float RayLength = 0.0f;
};
