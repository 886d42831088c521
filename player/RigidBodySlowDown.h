#pragma once
// A link of a dangling chain: keeps its body from outrunning the main body and snaps it back when it
// is dragged too far from its parent.
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

class RigidBodySlowDown : public platform::GameBehaviour {
public:
    float MaxSpeed = 3.0f;
    platform::Ref<platform::Rigidbody> MainRigidbody;

    float StartDistance() const { return StartDistanceToParant; }

    void Start() override;
    void Update() override;

private:
    platform::Ref<platform::Rigidbody> rigidbody;
    platform::Ref<platform::Transform> parrantTransform;
    float StartDistanceToParant = 0.0f;
    float distanceToParrant = 0.0f;
};
