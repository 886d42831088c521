// Drawing components and assets, so that scene and template files can hold them.
#include "platform/RegisterTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Renderer.h"

namespace platform {

// Pairs each clear mode with its text name. The texts stand apart from the C++ names: renaming an
// enumerator leaves them as they are, while changing a text changes the name the type system knows
// the value by.
TypeInfo& DescribeType(TypeTag<CameraClearFlags>) {
    return TypeBuilder<CameraClearFlags>("Platform.CameraClearFlags")
        .Value("Skybox", CameraClearFlags::Skybox)
        .Value("SolidColor", CameraClearFlags::SolidColor)
        .Value("Depth", CameraClearFlags::Depth)
        .Value("Nothing", CameraClearFlags::Nothing)
        .Info();
}
// The type field of Light, registered below, relies on these names, so a new kind of light needs a
// Value line here as well as its enumerator.
TypeInfo& DescribeType(TypeTag<LightType>) {
    return TypeBuilder<LightType>("Platform.LightType")
        .Value("Spot", LightType::Spot)
        .Value("Directional", LightType::Directional)
        .Value("Point", LightType::Point)
        .Value("Area", LightType::Area)
        .Info();
}
// Serves the shadows field of Light.
TypeInfo& DescribeType(TypeTag<LightShadows>) {
    return TypeBuilder<LightShadows>("Platform.LightShadows")
        .Value("None", LightShadows::None)
        .Value("Hard", LightShadows::Hard)
        .Value("Soft", LightShadows::Soft)
        .Info();
}
// Serves the shadowCastingMode field of Renderer, which the mesh and line renderers take over
// through Base.
TypeInfo& DescribeType(TypeTag<ShadowCastingMode>) {
    return TypeBuilder<ShadowCastingMode>("Platform.ShadowCastingMode")
        .Value("Off", ShadowCastingMode::Off)
        .Value("On", ShadowCastingMode::On)
        .Value("TwoSided", ShadowCastingMode::TwoSided)
        .Value("ShadowsOnly", ShadowCastingMode::ShadowsOnly)
        .Info();
}

// Covers both enumerators. The choice decides which axes a particle's position and velocity are
// kept in, so the same numbers mean different places under the other value.
TypeInfo& DescribeType(TypeTag<ParticleSystemSimulationSpace>) {
    return TypeBuilder<ParticleSystemSimulationSpace>("Platform.ParticleSystemSimulationSpace")
        .Value("Local", ParticleSystemSimulationSpace::Local)
        .Value("World", ParticleSystemSimulationSpace::World)
        .Info();
}

// Members are listed by hand, so a new setting must be added here as well as to its class. A
// Property is reached through its getter and setter, which lets the class act on a change, and is
// given kSet explicitly; a Field is reached straight through its member pointer.
void RegisterPlatformRenderTypes() {
    constexpr MemberFlags kSet = MemberFlags::SerializeField;
    // The results are dropped; the calls are made for the descriptions themselves. The
    // DescribeType overloads for these six types are defined in RenderAssets.cpp.
    TypeOf<Mesh>();
    TypeOf<Material>();
    TypeOf<Texture2D>();
    TypeOf<MaterialFile>();
    TypeOf<MeshFile>();
    TypeOf<RenderSettingsFile>();
    // Based on Component, not Renderer: the mesh and what draws it are two separate components.
    TypeBuilder<MeshFilter>("Platform.MeshFilter")
        .Base<Component>()
        .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh, kSet);
    // Holds what both renderers below have in common. They name it through Base, so a member added
    // here need not be repeated in either.
    TypeBuilder<Renderer>("Platform.Renderer")
        .Base<Component>()
        .Property("enabled", &Renderer::enabled, &Renderer::set_enabled, kSet)
        .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::set_sharedMaterials, kSet)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("lightmapIndex", &Renderer::lightmapIndex)
        .Field("lightmapScaleOffset", &Renderer::lightmapScaleOffset);
    // Adds no members to those of Renderer.
    TypeBuilder<MeshRenderer>("Platform.MeshRenderer").Base<Renderer>();
    // Lists only widths, colours and two flags; the points of the line are not among the described
    // members.
    TypeBuilder<LineRenderer>("Platform.LineRenderer")
        .Base<Renderer>()
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
    // Each Range belongs to the member named just before it. The limits keep a perspective
    // projection workable: the field of view stays off 0 and 180 degrees, where its tangent term
    // breaks down, and the clip planes stay above zero.
    TypeBuilder<Camera>("Platform.Camera")
        .Base<Behaviour>()
        .Property("fieldOfView", &Camera::fieldOfView, &Camera::set_fieldOfView, kSet)
        .Range(1, 179)
        .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::set_nearClipPlane, kSet)
        .Range(1e-5, 1e7)
        .Property("farClipPlane", &Camera::farClipPlane, &Camera::set_farClipPlane, kSet)
        .Range(1e-5, 1e7)
        .Property("orthographic", &Camera::orthographic, &Camera::set_orthographic, kSet)
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::set_orthographicSize, kSet)
        .Property("depth", &Camera::depth, &Camera::set_depth, kSet)
        .Property("cullingMask", &Camera::cullingMask, &Camera::set_cullingMask, kSet)
        .Property("clearFlags", &Camera::clearFlags, &Camera::set_clearFlags, kSet)
        .Property("backgroundColor", &Camera::backgroundColor, &Camera::set_backgroundColor, kSet)
        .Property("rect", &Camera::rect, &Camera::set_rect, kSet);
    // Lists the public settings but none of the running state: playing_, time_ and the live
    // particles are left out, so whether a loaded system starts by itself rests on playOnAwake.
    // The material is held by name through the shared_ptr<Material> codec in RenderAssets.h.
    TypeBuilder<ParticleSystem>("Platform.ParticleSystem")
        .Base<Component>()
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("loop", &ParticleSystem::loop)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("duration", &ParticleSystem::duration)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("material", &ParticleSystem::material);
    // Only intensity and range carry limits, both starting at 0, which rules out negative light.
    TypeBuilder<Light>("Platform.Light")
        .Base<Behaviour>()
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Range(0, 1e4)
        .Field("range", &Light::range)
        .Range(0, 1e7)
        .Field("spotAngle", &Light::spotAngle)
        .Field("cullingMask", &Light::cullingMask)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
}

}  // namespace platform
