// The engine's value records, so that text naming them reads before code has used them.
#include "platform/RegisterTypes.h"
#include "platform/core/DateTime.h"
#include "platform/core/Serializer.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace platform {

void RegisterUnhandledValueKinds();  // SerializerDateTypes.cpp

void RegisterPlatformCoreTypes() {
    TypeOf<Vector2>();
    TypeOf<Vector3>();
    TypeOf<Vector4>();
    TypeOf<Quaternion>();
    TypeOf<Color>();
    TypeOf<LayerMask>();
    TypeOf<Rect>();
    TypeOf<Bounds>();
    TypeOf<Keyframe>();
    TypeOf<AnimationCurve>();
    TypeOf<DateTime>();
    RegisterUnhandledValueKinds();
}

}  // namespace platform
