#pragma once
// The game camera as scene content: "GameCamera" with the rendering camera, its manager, collision
// and effects, the input table, and one child per on-foot mode with its parameter sets. Built inside
// a scene's builder so the parts wake together.
namespace platform {
class GameObject;
class Transform;
}

struct CameraRig {
    // The rig following `target`; the third-person mode starts.
    static platform::GameObject* Create(platform::Transform* target);
};
