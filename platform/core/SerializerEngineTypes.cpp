// Typed JSON layout of the engine's value records.
#include <string>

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

namespace {
// A property reached through accessor functions counts as serialized only when it carries this
// marker, so dropping the flag from such a member would take it out of the text.
constexpr MemberFlags kMarked = MemberFlags::SerializeField;
// The curve only clamps outside its keys; the text names that mode for both ends.
std::string ClampForever(const AnimationCurve&) { return "ClampForever"; }
// Reading accepts any mode text and drops it, so a curve stored with another mode loads without
// error and is written back as "ClampForever".
void IgnoreWrapMode(AnimationCurve&, const std::string&) {}
}  // namespace

// The tag carries no data and only selects the overload. DescribedType keeps the returned
// descriptor in a static, so lookups through it run this body once per type. The "Platform."
// prefix matters too: the TypeInfo constructor picks the engine library from it.
TypeInfo& DescribeType(TypeTag<Vector2>) {
    return TypeBuilder<Vector2>("Platform.Vector2").Struct().Field("x", &Vector2::x).Field("y", &Vector2::y).Info();
}

TypeInfo& DescribeType(TypeTag<Vector3>) {
    return TypeBuilder<Vector3>("Platform.Vector3")
        .Struct()
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .Info();
}

TypeInfo& DescribeType(TypeTag<Vector4>) {
    return TypeBuilder<Vector4>("Platform.Vector4")
        .Struct()
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Info();
}

// The four components are listed as independent fields; nothing in this description normalises
// what is read.
TypeInfo& DescribeType(TypeTag<Quaternion>) {
    return TypeBuilder<Quaternion>("Platform.Quaternion")
        .Struct()
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .Info();
}

TypeInfo& DescribeType(TypeTag<Color>) {
    return TypeBuilder<Color>("Platform.Color")
        .Struct()
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .Info();
}

// As a struct with one member, a mask is laid out as an object holding "value", not as a bare
// number.
TypeInfo& DescribeType(TypeTag<LayerMask>) {
    return TypeBuilder<LayerMask>("Platform.LayerMask").Struct().Field("value", &LayerMask::value).Info();
}

TypeInfo& DescribeType(TypeTag<Rect>) {
    // xMin before xMax: setting the minimum keeps the maximum, setting the maximum keeps the minimum.
    return TypeBuilder<Rect>("Platform.Rect")
        .Struct()
        .Property("xMin", &Rect::xMin, &Rect::set_xMin, kMarked)
        .Property("yMin", &Rect::yMin, &Rect::set_yMin, kMarked)
        .Property("xMax", &Rect::xMax, &Rect::set_xMax, kMarked)
        .Property("yMax", &Rect::yMax, &Rect::set_yMax, kMarked)
        .Info();
}

// The centre is bound straight to a data member and needs no marker, while the size goes through a
// getter and setter and does.
TypeInfo& DescribeType(TypeTag<Bounds>) {
    return TypeBuilder<Bounds>("Platform.Bounds")
        .Struct()
        .Property("center", &Bounds::center)
        .Property("size", &Bounds::size, &Bounds::set_size, kMarked)
        .Info();
}

// "tangentMode" has no storage behind it: the getter gives 0 for every key and the setter discards
// what was read. Its place in the chain sets its place among the members, between "value" and
// "inTangent".
TypeInfo& DescribeType(TypeTag<Keyframe>) {
    return TypeBuilder<Keyframe>("Platform.Keyframe")
        .Struct()
        .Property("time", &Keyframe::time)
        .Property("value", &Keyframe::value)
        .Property(
            "tangentMode", [](const Keyframe&) { return 0; }, [](Keyframe&, int) {}, kMarked)
        .Property("inTangent", &Keyframe::inTangent)
        .Property("outTangent", &Keyframe::outTangent)
        .Info();
}

// Without Struct() the kind stays Class, so curves are tracked by reference. Sealed() makes
// AdmitsDerived() false, so a member declared as a curve cannot hold a derived type.
TypeInfo& DescribeType(TypeTag<AnimationCurve>) {
    return TypeBuilder<AnimationCurve>("Platform.AnimationCurve")
        .Sealed()
        .Property("keys", &AnimationCurve::keys, &AnimationCurve::set_keys, kMarked)
        .Property("preWrapMode", &ClampForever, &IgnoreWrapMode, kMarked)
        .Property("postWrapMode", &ClampForever, &IgnoreWrapMode, kMarked)
        .Info();
}

}  // namespace platform
