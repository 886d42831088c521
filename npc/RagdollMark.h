#pragma once
// Marks a ragdoll part: a blast pushes the part's own rigid body. Put on the hips of a ragdoll that
// died or ended.
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"

class RagdollMark : public platform::GameBehaviour {
public:
    // Adds a mark unless the object has one.
    static void Setup(platform::GameObject* object) {
        if (object && !object->GetComponent<RagdollMark>()) object->AddComponent<RagdollMark>();
    }
};
