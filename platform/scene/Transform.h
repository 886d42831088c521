#pragma once
// Position, rotation and scale in a parent-child hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace platform {

enum class Space { World = 0, Self = 1 };

class Transform : public Component {
public:
    Transform() { AddKind(kTransform); }
    Transform(const Transform& other);
    ~Transform() override;

    Vector3 localPosition() const { return localPosition_; }
    void set_localPosition(const Vector3& v) { localPosition_ = v; Touch(); }
    Quaternion localRotation() const { return localRotation_; }
    void set_localRotation(const Quaternion& q) { localRotation_ = q; Touch(); }
    Vector3 localScale() const { return localScale_; }
    void set_localScale(const Vector3& s) { localScale_ = s; Touch(); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(const Vector3& e) { set_localRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void set_position(const Vector3& p);
    Quaternion rotation() const;
    void set_rotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(const Vector3& e) { set_rotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    void set_right(const Vector3& v) { set_rotation(Quaternion::FromToRotation(Vector3::right(), v)); }
    void set_up(const Vector3& v) { set_rotation(Quaternion::FromToRotation(Vector3::up(), v)); }
    void set_forward(const Vector3& v) { set_rotation(Quaternion::LookRotation(v)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Transform* parent() const { return parent_; }
    // Keeps the world placement.
    void set_parent(Transform* p) { SetParent(p, true); }
    void SetParent(Transform* p, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // Room for `count` children, so adding up to that many later takes no memory.
    void ReserveChildren(size_t count) { children_.reserve(count); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names joined by "/".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    Vector3 TransformPoint(const Vector3& p) const;
    // TransformPoint(p) and rotation() in one walk up the chain, each with the same bits as alone
    // (a moved collider's pose). The kept world rotation is not looked at: checking that it still
    // holds takes a walk of its own, and after a move it never does.
    void TransformPointAndRotation(const Vector3& p, Vector3& point, Quaternion& rotation) const;
    // The part of that walk below one transform above this one, kept by its user (a collider) for
    // the next call: a sensor on a car's child object is walked up to the car each time the car
    // moves, though nothing below the car changed.
    struct PartialPose {
        const Transform* from = nullptr;
        const Transform* below = nullptr;
        std::uint64_t key = 0;  // the change number of the transforms walked; 0 holds for none
        Vector3 p, point;
        Quaternion rotation;
    };
    // TransformPointAndRotation(p) with the same bits, the walk below `ancestor` taken from `kept`
    // while nothing there changed (and kept anew when it did). An `ancestor` that is not above this
    // one keeps the whole walk.
    void TransformPointAndRotation(const Vector3& p, Vector3& point, Quaternion& rotation, const Transform* ancestor,
                                   PartialPose& kept) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 InverseTransformVector(const Vector3& v) const;

    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up());
    void LookAt(const Vector3& point, const Vector3& worldUp = Vector3::up());
    void Translate(const Vector3& t, Space space = Space::Self);
    void Translate(const Vector3& t, const Transform* relativeTo);
    void Rotate(const Vector3& euler, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);

    bool hasChanged() const { return hasChanged_; }
    void set_hasChanged(bool v) { hasChanged_ = v; }
    // Increases on every change of this transform or any parent's; systems compare it to re-sync.
    unsigned version() const;
    // The largest change number from this transform up to, not counting, `ancestor` (the whole
    // chain when it is not above): while it stays the same, nothing between the two changed.
    unsigned versionBelow(const Transform* ancestor) const;

    virtual bool IsRectTransform() const { return false; }

    // Engine use. A system that keeps its own copy of a world placement (a collider in the physics
    // world, a box merged into a drawn mesh) watches that transform; any change to it or to a
    // transform above it puts it, once, on that system's moved list, so the system syncs what moved
    // instead of checking everything. Each channel has its own watchers and its own list.
    enum class WatchChannel : std::uint8_t { Physics = 0, Drawing = 1, Interface = 2 };
    static constexpr int kWatchChannels = 3;
    void Watch(WatchChannel channel = WatchChannel::Physics);
    void Unwatch(WatchChannel channel = WatchChannel::Physics);
    // Hands over the channel's watched transforms that moved since the last call (skip null entries).
    static void TakeMoved(std::vector<Transform*>& out, WatchChannel channel = WatchChannel::Physics);
    // Engine use: told after a transform with watched transforms at or below it changed parent (the
    // physics world moves the colliders there over to the body now above them).
    using ReparentedHook = void (*)(Transform*);
    static void SetReparentedHook(ReparentedHook hook);
    // Engine use: the physics world's first component that follows this transform (it keeps the
    // rest in a list of its own), so a transform on its moved list leads to what to sync without a
    // search through the object's components. Never copied; the scene does not read it.
    Component* physicsFollower() const { return physicsFollower_; }
    void set_physicsFollower(Component* c) { physicsFollower_ = c; }

protected:
    // Around a change of parent: a rect transform keeps its rectangle (world placement kept) or its
    // layout values (world placement not kept).
    virtual void Internal_BeforeParentChange() {}
    virtual void Internal_AfterParentChange(bool worldPositionStays) {}
    // This transform took the place of the object's plain one, children included.
    virtual void Internal_AfterAdopted() {}
    // This transform moved among its siblings (drawing and layout follow the order).
    virtual void Internal_AfterSiblingChange() {}
    // The object was switched on or off.
    virtual void Internal_AfterActiveChange() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class InstantiateAccess;
    void Touch() {
        hasChanged_ = true;
        localVersion_ = ++changeCount_;
        if (watchedBelow_) MarkMoved();
    }
    void MarkMoved() { MarkMovedOn((1u << kWatchChannels) - 1u); }
    void MarkMovedOn(unsigned channels);
    // Adds `delta` watchers to this transform and every one above it.
    void CountWatched(int delta);
    // Leaves the parent's child list, taking this subtree's watchers out of the counts above.
    void LeaveParent();
    // Children know their place in the parent's list, so leaving it needs no search: the last
    // child leaves in constant time, another shifts only the siblings after it.
    void AddChild(Transform* child);
    void RemoveChild(Transform* child);
    void Renumber(size_t from);
    // The largest change number from this transform to the root: it is new after any change on the
    // way, so a world placement worked out at one number holds while the number stays.
    std::uint64_t ChainVersion() const { return ChainVersionBelow(nullptr); }
    // The same, from this transform up to, not counting, `ancestor`.
    std::uint64_t ChainVersionBelow(const Transform* ancestor) const;
    void ForgetWorldPose() { positionKey_ = rotationKey_ = 0; }

    Vector3 localPosition_ = Vector3::zero();
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    int siblingIndex_ = 0;  // place in parent_->children_
    uint32_t watchers_[kWatchChannels] = {};            // watching this transform, per channel
    uint32_t watchedBelow_ = 0;                          // watching this transform or one below it, any channel
    int32_t movedSlot_[kWatchChannels] = {-1, -1, -1};       // place on each channel's moved list
    // The channel's round (one per hand-over of its moved list) in which this transform and every
    // watched one below it went on the list: a later change in the same round stops here instead of
    // walking the subtree again (an animated rig changes every bone each frame). A new watcher below
    // clears it up the chain.
    uint32_t markedRound_[kWatchChannels] = {};
    bool hasChanged_ = true;
    Component* physicsFollower_ = nullptr;
    // Every change anywhere takes the next number of one count, and a change of this transform or
    // of its parent link keeps its number: the largest number along the chain to the root is the
    // version, so any change above a transform gives it a version it never had (a sum of counts
    // could come back to an old value after a change of parent).
    static inline std::uint64_t changeCount_ = 1;
    std::uint64_t localVersion_ = 1;
    std::uint64_t parentLinkVersion_ = 0;
    // The world position and rotation last worked out (the same sums as anew, so the same bits) and
    // the chain's change number each holds for; 0 holds for none. A frame reads the placement of the
    // same object many times between its changes.
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable std::uint64_t positionKey_ = 0;
    mutable std::uint64_t rotationKey_ = 0;
};

}  // namespace platform
