#include <algorithm>
#include <cmath>
#include <span>

#include "platform/physics/detail/World.h"

namespace platform {

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

float WheelCollider::Drop() const {
    return grounded_ ? std::clamp(hitDistance_ - wheelSettings_.radius, 0.0f, wheelSettings_.suspensionDistance) : wheelSettings_.suspensionDistance;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Transform* t = transform();
    const Quaternion wheelRotation = t->rotation();
    Vector3 up = wheelRotation * Vector3::up();
    Vector3 top = t->TransformPoint(wheelSettings_.center);
    position = top - up * Drop();
    rotation = wheelRotation * Quaternion::AngleAxis(wheelSettings_.steerAngle, Vector3::up()) * Quaternion::AngleAxis(spinAngle_, Vector3::right());
}

Vector3 WheelCollider::WorldCentre() const {
    // The walk up to the car is kept below the car: only its own move is summed again, with the
    // same bits as TransformPoint and rotation().
    Vector3 top;
    Quaternion turn;
    const Rigidbody* rb = attachedRigidbody();
    transform()->TransformPointAndRotation(wheelSettings_.center, top, turn, rb ? rb->transform() : nullptr, centreWalk_);
    return top - turn * Vector3::up() * Drop();
}

void WheelCollider::GetLocalPose(Vector3& position, Quaternion& rotation) const {
    // The drop is in world units along the wheel's up axis, so in local units it is divided by the
    // scale on that axis.
    const float scaleY = transform()->lossyScale().y;
    position = wheelSettings_.center - Vector3::up() * (scaleY != 0.0f ? Drop() / scaleY : 0.0f);
    rotation = Quaternion::AngleAxis(wheelSettings_.steerAngle, Vector3::up()) * Quaternion::AngleAxis(spinAngle_, Vector3::right());
}

void PhysicsWorld::WakeWheelBody(Rigidbody* rb) {
    if (rb && rb->body_ && !rb->settings_.isKinematic) rb->body_->activate(true);
}

void PhysicsWorld::GroundLeaving(const Collider* c) {
    for (WheelCollider* w : wheels_)
        if (w->hit_.collider == c) {
            w->grounded_ = false;
            w->hit_.collider = nullptr;
            WakeWheelBody(w->body_);
        }
}

// Each wheel casts its suspension ray, pushes the body with the spring and damper along its up
// axis, and grips the ground along and across its rolling direction. Grip never exceeds what
// would stop the wheel's share of the body within the step, so it cannot overshoot.
void PhysicsWorld::UpdateWheels(float dt) {
    // A wheel keeps its body while it stays below it (bodies leaving the world let go of their
    // wheels); the search up the tree runs only when that link is broken.
    for (WheelCollider* w : wheels_) {
        Rigidbody* rb = w->body_;
        if (!rb || !rb->joined_ || !w->transform()->IsChildOf(rb->transform())) {
            // Both bodies now stand on a different set of wheels.
            WakeWheelBody(rb);
            w->body_ = rb = FindBody(w);
            WakeWheelBody(rb);
        }
        if (rb) rb->wheelShare_ = 0;
    }
    for (WheelCollider* w : wheels_)
        if (w->body_) ++w->body_->wheelShare_;
    // One search of the trees per car for the things round its wheels' rays, instead of a walk down
    // both trees for every ray: the rays then test only those.
    wheelRays_.resize(wheels_.size());
    wheelGroups_.clear();
    wheelLeaves_.clear();
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider* w = wheels_[i];
        WheelRay& ray = wheelRays_[i];
        ray.group = -1;
        Rigidbody* rb = w->body_;
        if (!rb || !rb->body_ || rb->settings_.isKinematic) continue;
        // The walk from the wheel up to its car is kept while the wheel stays where it is on the car.
        w->transform()->TransformPointAndRotation(w->wheelSettings_.center, ray.top, ray.rotation, rb->transform(), w->partialPose_);
        ray.mask = CollisionMaskOf(w->gameObject()->layer());
        const Vector3 bottom = ray.top - ray.rotation * Vector3::up() * (w->wheelSettings_.suspensionDistance + w->wheelSettings_.radius);
        if (!std::isfinite(bottom.x) || !std::isfinite(bottom.y) || !std::isfinite(bottom.z)) continue;
        // A car's wheels mostly come one after another.
        int g = static_cast<int>(wheelGroups_.size()) - 1;
        auto other = [&](int i) {
            const WheelGroup& kept = wheelGroups_[static_cast<size_t>(i)];
            return kept.body != rb || kept.mask != ray.mask;
        };
        for (int back = 0; g >= 0 && back < 4 && other(g); ++back) --g;
        if (g < 0 || other(g)) {
            g = static_cast<int>(wheelGroups_.size());
            wheelGroups_.push_back({rb, ray.mask, ToBt(ray.top), ToBt(ray.top), -1, 0});
        }
        WheelGroup& group = wheelGroups_[static_cast<size_t>(g)];
        for (const Vector3& p : {ray.top, bottom}) {
            group.lo.setMin(ToBt(p));
            group.hi.setMax(ToBt(p));
        }
        ray.group = g;
    }
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider* w = wheels_[i];
        Rigidbody* rb = w->body_;
        if (!rb || !rb->body_ || rb->settings_.isKinematic) {
            w->grounded_ = false;
            w->hadContact_ = false;
            continue;
        }
        btRigidBody* b = rb->body_.get();
        if (!b->isActive()) {
            // A body at rest on its wheels sleeps like any other: its wheels keep their last ground
            // and push nothing, until a motor drives them or the body they stand on moves.
            const Rigidbody* under = w->grounded_ && w->hit_.collider ? w->hit_.collider->body_ : nullptr;
            const bool groundMoves = under && under->body_ && !under->settings_.isKinematic && under->body_->isActive();
            if (w->wheelSettings_.motorTorque == 0.0f && !groundMoves) continue;
            b->activate(true);
        }
        w->grounded_ = false;
        float bodyShare = rb->settings_.mass / static_cast<float>(std::max(rb->wheelShare_, 1));
        w->sprungMass_ = bodyShare;
        Transform* t = w->transform();
        const WheelRay& ray = wheelRays_[i];
        const Quaternion wheelRotation = ray.rotation;
        Vector3 up = wheelRotation * Vector3::up();
        Vector3 top = ray.top;
        float rayLength = w->wheelSettings_.suspensionDistance + w->wheelSettings_.radius;
        RaycastHit hit;
        bool onGround = false;
        if (ray.group >= 0) {
            WheelGroup& group = wheelGroups_[static_cast<size_t>(ray.group)];
            if (group.first < 0) {
                // Grown past the ray walk's own tolerance, so every box a ray could enter is in.
                const btVector3 grow(1e-2f, 1e-2f, 1e-2f);
                group.first = static_cast<int>(wheelLeaves_.size());
                LeavesInBox(group.lo - grow, group.hi + grow, ray.mask, HitTriggers(QueryTriggerInteraction::Ignore), b, wheelLeaves_);
                group.count = static_cast<int>(wheelLeaves_.size()) - group.first;
            }
            const std::span<const btDbvtNode* const> leaves(wheelLeaves_.data() + group.first, static_cast<size_t>(group.count));
            onGround = NearestRayAmong(leaves, top, -up, rayLength, ray.mask, QueryTriggerInteraction::Ignore, hit, b);
        }
        float inertia = 0.5f * w->wheelSettings_.mass * w->wheelSettings_.radius * w->wheelSettings_.radius;
        if (!onGround) {
            w->hadContact_ = false;
            w->compression_ = 0;
            // A free wheel spins up under the motor and slows under the brake and its damping.
            w->spin_ += w->wheelSettings_.motorTorque / inertia * dt;
            float slow = (w->wheelSettings_.brakeTorque + w->wheelSettings_.dampingRate) / inertia * dt;
            w->spin_ = std::fabs(w->spin_) <= slow ? 0.0f : w->spin_ - std::copysign(slow, w->spin_);
            w->spinAngle_ = std::fmod(w->spinAngle_ + w->spin_ * dt * Maths::Rad2Deg, 360.0f);
            continue;
        }
        w->grounded_ = true;
        w->hitDistance_ = hit.distance();
        float compression = std::clamp(rayLength - hit.distance(), 0.0f, w->wheelSettings_.suspensionDistance + w->wheelSettings_.radius);
        // Compression speed from the body's motion at the wheel (positions are too noisy to differentiate).
        btVector3 topRel = ToBt(top) - b->getCenterOfMassPosition();
        float speed = -Vector3::Dot(FromBt(b->getVelocityInLocalPoint(topRel)), up);
        w->compression_ = compression;
        w->hadContact_ = true;
        // At the target position the spring carries the wheel's share of the body.
        float target = std::clamp(w->wheelSettings_.spring.targetPosition, 0.0f, 1.0f) * w->wheelSettings_.suspensionDistance;
        float g = std::fabs(Vector3::Dot(gravity_, up));
        float load = w->sprungMass_ * g + w->wheelSettings_.spring.spring * (compression - target) + w->wheelSettings_.spring.damper * speed;
        load = std::max(0.0f, load);

        Vector3 n = hit.normal();
        Vector3 forward = wheelRotation * (Quaternion::AngleAxis(w->wheelSettings_.steerAngle, Vector3::up()) * Vector3::forward());
        forward = forward - n * Vector3::Dot(forward, n);
        if (forward.sqrMagnitude() < 1e-8f) forward = t->forward();
        forward = forward.normalized();
        Vector3 side = Vector3::Cross(n, forward).normalized();
        Vector3 at = hit.point();
        btVector3 rel = ToBt(at) - b->getCenterOfMassPosition();
        // Tyre forces act at the height of the centre of mass so grip does not rock the body about its roll and pitch axes.
        Vector3 com = FromBt(b->getCenterOfMassPosition());
        Vector3 grip = at + up * (Vector3::Dot(com - at, up));
        btVector3 gripRel = ToBt(grip) - b->getCenterOfMassPosition();
        Vector3 v = FromBt(b->getVelocityInLocalPoint(gripRel));
        float vf = Vector3::Dot(v, forward), vs = Vector3::Dot(v, side);

        float sideSlip = vs / std::max(std::fabs(vf), 1.0f);
        float maxSide = w->wheelSettings_.sideways.Evaluate(std::max(std::fabs(sideSlip), w->wheelSettings_.sideways.extremumSlip)) * load;
        float fs = std::clamp(-vs * bodyShare / dt, -maxSide, maxSide);

        float drive = w->wheelSettings_.motorTorque / w->wheelSettings_.radius;
        float stopping = std::fabs(vf) * bodyShare / dt;
        float brake = std::min(w->wheelSettings_.brakeTorque / w->wheelSettings_.radius, stopping);
        float ff = drive - std::copysign(brake, vf);
        float maxForward = w->wheelSettings_.forward.extremumValue * w->wheelSettings_.forward.stiffness * load;
        ff = std::clamp(ff, -maxForward, maxForward);

        Vector3 tyre = forward * ff + side * fs;
        // The load acts along the ground normal, so a tilted body does not creep on flat ground.
        Vector3 push = n * load + tyre;
        b->applyImpulse(ToBt(n * load * dt), rel);
        b->applyImpulse(ToBt(tyre * dt), gripRel);

        w->spin_ = vf / w->wheelSettings_.radius;
        w->spinAngle_ = std::fmod(w->spinAngle_ + w->spin_ * dt * Maths::Rad2Deg, 360.0f);
        w->hit_.collider = hit.collider();
        w->hit_.point = at;
        w->hit_.normal = n;
        w->hit_.forwardDir = forward;
        w->hit_.sidewaysDir = side;
        w->hit_.force = load;
        w->hit_.forwardSlip = maxForward > 0 ? ff / maxForward * w->wheelSettings_.forward.extremumSlip : 0.0f;
        w->hit_.sidewaysSlip = sideSlip;
        // Ground that is itself a body takes the reaction.
        if (Rigidbody* other = hit.rigidbody(); other && other->body_ && !other->settings_.isKinematic)
            other->body_->applyImpulse(ToBt(-push * dt), ToBt(at) - other->body_->getCenterOfMassPosition());
    }
}

}  // namespace platform
