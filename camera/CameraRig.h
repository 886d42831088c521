#pragma once
// The game camera as scene content: "GameCamera" with the rendering camera, its manager, collision
// and effects, the input table, and one child per on-foot mode with its parameter sets. Its one
// source is the template file Templates/CameraRig.json; scenes and tests both make it from there.
namespace platform {
class GameObject;
class Transform;
}

struct CameraRig {
    static constexpr const char* TemplateName = "CameraRig";
    // A live rig from the template, following `target`; the third-person mode starts. Null (with
    // the problem logged) when the template cannot be read. Call inside a scene's builder so the
    // parts wake together.
    static platform::GameObject* Create(platform::Transform* target);
    // Points the rig `root` at `target` and puts its camera just behind and above it.
    static void Follow(platform::GameObject* root, platform::Transform* target);
};
