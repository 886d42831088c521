// Navigation components, so that scene and template files can hold them.
#include "platform/RegisterTypes.h"
#include "platform/core/Serializer.h"
#include "platform/nav/NavigationAgent.h"
#include "platform/nav/NavigationArea.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/nav/NavigationObstacle.h"

namespace platform {

// Gives the enum a type name and a name for each enumerator; a new shape needs its own Value here
// to be known by name.
TypeInfo& DescribeType(TypeTag<NavigationObstacle::Shape>) {
    using E = NavigationObstacle::Shape;
    return TypeBuilder<E>("Platform.NavigationObstacle+Shape").Value("Box", E::Box).Value("Capsule", E::Capsule).Info();
}

// Properties go through the getters and setters, so a value set this way meets the setter's clamp:
// an obstacle radius of -1 becomes 0.
void RegisterPlatformNavTypes() {
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    using A = NavigationAgent;
    // Scene and template files hold these components, so renaming a type or property string can
    // leave saved data without a match.
    TypeBuilder<A>("Platform.NavigationAgent")
        .Base<Behaviour>()
        .Property("speed", &A::speed, &A::set_speed, kSet)
        .Property("angularSpeed", &A::angularSpeed, &A::set_angularSpeed, kSet)
        .Property("acceleration", &A::acceleration, &A::set_acceleration, kSet)
        .Property("stoppingDistance", &A::stoppingDistance, &A::set_stoppingDistance, kSet)
        .Property("radius", &A::radius, &A::set_radius, kSet)
        .Property("height", &A::height, &A::set_height, kSet)
        .Property("areaMask", &A::areaMask, &A::set_areaMask, kSet)
        .Property("areaCosts", &A::areaCosts, &A::set_areaCosts, kSet)
        .Property("movesObject", &A::movesObject, &A::set_movesObject, kSet)
        .Property("turnsObject", &A::turnsObject, &A::set_turnsObject, kSet);
    using O = NavigationObstacle;
    // Only the settings are listed. joined_ and slot_ belong to the live object's place in the
    // world, and carved() is an answer with no setter.
    TypeBuilder<O>("Platform.NavigationObstacle")
        .Base<Behaviour>()
        .Property("shape", &O::shape, &O::set_shape, kSet)
        .Property("center", &O::center, &O::set_center, kSet)
        .Property("size", &O::size, &O::set_size, kSet)
        .Property("radius", &O::radius, &O::set_radius, kSet)
        .Property("height", &O::height, &O::set_height, kSet)
        .Property("carveOnlyStationary", &O::carveOnlyStationary, &O::set_carveOnlyStationary, kSet)
        .Property("moveThreshold", &O::moveThreshold, &O::set_moveThreshold, kSet)
        .Property("timeToStationary", &O::timeToStationary, &O::set_timeToStationary, kSet);
    using V = NavigationArea;
    TypeBuilder<V>("Platform.NavigationArea")
        .Base<Component>()
        .Property("area", &V::area, &V::set_area, kSet)
        .Property("center", &V::center, &V::set_center, kSet)
        .Property("size", &V::size, &V::set_size, kSet);
    using F = NavigationMeshFile;
    // loaded_ and generation_ stay out because they are run-time state; the file name is the one
    // setting.
    TypeBuilder<F>("Platform.NavigationMeshFile").Base<Component>().Property("file", &F::file, &F::set_file, kSet);
}

}  // namespace platform
