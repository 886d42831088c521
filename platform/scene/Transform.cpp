#include "platform/scene/Transform.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/scene/GameObject.h"

namespace platform {

namespace {
std::vector<Transform*>& MovedList(int channel) {
    static std::vector<Transform*>* lists = new std::vector<Transform*>[Transform::kWatchChannels];
    return lists[channel];
}
// Round 0 is never current, so a fresh transform is not taken as listed.
uint32_t movedRound[Transform::kWatchChannels] = {1, 1, 1};
Transform::ReparentedHook reparentedHook = nullptr;
}  // namespace

Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {
    AddKind(kTransform);
}

Transform::~Transform() {
    for (int c = 0; c < kWatchChannels; ++c)
        if (movedSlot_[c] >= 0) MovedList(c)[static_cast<size_t>(movedSlot_[c])] = nullptr;
}

std::uint64_t Transform::ChainVersionBelow(const Transform* ancestor) const {
    std::uint64_t v = 0;
    for (const Transform* t = this; t && t != ancestor; t = t->parent_) v = std::max(v, std::max(t->localVersion_, t->parentLinkVersion_));
    return v;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    const std::uint64_t key = ChainVersion();
    if (key != positionKey_) {
        worldPosition_ = parent_->TransformPoint(localPosition_);
        positionKey_ = key;
    }
    return worldPosition_;
}

void Transform::set_position(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    const std::uint64_t key = ChainVersion();
    if (key != rotationKey_) {
        Quaternion q = localRotation_;
        for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
        worldRotation_ = q;
        rotationKey_ = key;
    }
    return worldRotation_;
}

void Transform::set_rotation(const Quaternion& q) {
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
    Touch();
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(t->localScale_, s);
    return s;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    set_position(p);
    set_rotation(q);
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = q;
    Touch();
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 r = p;
    for (const Transform* t = this; t; t = t->parent_) r = t->localRotation_ * Vector3::Scale(t->localScale_, r) + t->localPosition_;
    return r;
}

void Transform::TransformPointAndRotation(const Vector3& p, Vector3& point, Quaternion& rotation) const {
    Vector3 r = localRotation_ * Vector3::Scale(localScale_, p) + localPosition_;
    Quaternion q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) {
        r = t->localRotation_ * Vector3::Scale(t->localScale_, r) + t->localPosition_;
        q = t->localRotation_ * q;
    }
    point = r;
    rotation = q;
}

void Transform::TransformPointAndRotation(const Vector3& p, Vector3& point, Quaternion& rotation, const Transform* ancestor,
                                          PartialPose& kept) const {
    if (ancestor == this) {
        TransformPointAndRotation(p, point, rotation);
        return;
    }
    // The transforms below `ancestor` (all of them when it is not above) and their change number.
    std::uint64_t key = 0;
    const Transform* top = this;
    for (; top && top != ancestor; top = top->parent_) key = std::max(key, std::max(top->localVersion_, top->parentLinkVersion_));
    if (kept.key != key || kept.from != this || kept.below != top || std::memcmp(&kept.p, &p, sizeof p) != 0) {
        Vector3 r = localRotation_ * Vector3::Scale(localScale_, p) + localPosition_;
        Quaternion q = localRotation_;
        for (const Transform* t = parent_; t != top; t = t->parent_) {
            r = t->localRotation_ * Vector3::Scale(t->localScale_, r) + t->localPosition_;
            q = t->localRotation_ * q;
        }
        kept = PartialPose{this, top, key, p, r, q};
    }
    Vector3 r = kept.point;
    Quaternion q = kept.rotation;
    for (const Transform* t = top; t; t = t->parent_) {
        r = t->localRotation_ * Vector3::Scale(t->localScale_, r) + t->localPosition_;
        q = t->localRotation_ * q;
    }
    point = r;
    rotation = q;
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 r = v;
    for (const Transform* t = this; t; t = t->parent_) r = t->localRotation_ * Vector3::Scale(t->localScale_, r);
    return r;
}

namespace {
Vector3 InverseScale(const Vector3& v, const Vector3& s) {
    return Vector3(s.x != 0 ? v.x / s.x : 0.0f, s.y != 0 ? v.y / s.y : 0.0f, s.z != 0 ? v.z / s.z : 0.0f);
}
}  // namespace

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
    return InverseScale(Quaternion::Inverse(localRotation_) * (local - localPosition_), localScale_);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 local = parent_ ? parent_->InverseTransformVector(v) : v;
    return InverseScale(Quaternion::Inverse(localRotation_) * local, localScale_);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    for (const Transform* t = p; t; t = t->parent_)
        if (t == this) return;  // never under one's own child
    Internal_BeforeParentChange();
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    GameObject* go = gameObject();
    const bool wasActive = go && go->activeInHierarchy();
    if (parent_) {
        // Leaving a tree: the object stays in that tree's scene.
        if (go) go->sceneHandle_ = root()->gameObject() ? root()->gameObject()->sceneHandle_ : go->sceneHandle_;
        LeaveParent();
    }
    parent_ = p;
    if (p) {
        p->AddChild(this);
        if (watchedBelow_) p->CountWatched(static_cast<int>(watchedBelow_));
    }
    parentLinkVersion_ = ++changeCount_;
    if (worldPositionStays) {
        localPosition_ = p ? p->InverseTransformPoint(wp) : wp;
        localRotation_ = p ? Quaternion::Inverse(p->rotation()) * wr : wr;
        Vector3 ps = p ? p->lossyScale() : Vector3::one();
        localScale_ = InverseScale(ws, ps);
    }
    Touch();
    Internal_AfterParentChange(worldPositionStays);
    if (watchedBelow_ && reparentedHook) reparentedHook(this);
    if (go) go->FollowActiveInTree(wasActive);
}

void Transform::SetReparentedHook(ReparentedHook hook) { reparentedHook = hook; }

void Transform::AddChild(Transform* child) {
    child->siblingIndex_ = static_cast<int>(children_.size());
    children_.push_back(child);
}

void Transform::RemoveChild(Transform* child) {
    size_t i = static_cast<size_t>(child->siblingIndex_);
    if (i >= children_.size() || children_[i] != child) return;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    Renumber(i);
    child->siblingIndex_ = 0;
}

void Transform::LeaveParent() {
    if (!parent_) return;
    if (watchedBelow_) parent_->CountWatched(-static_cast<int>(watchedBelow_));
    parent_->RemoveChild(this);
    parent_ = nullptr;
    // A new number for this subtree's chains, whose placements no longer hold.
    parentLinkVersion_ = ++changeCount_;
}

void Transform::CountWatched(int delta) {
    for (Transform* t = this; t; t = t->parent_) {
        t->watchedBelow_ = static_cast<uint32_t>(static_cast<int>(t->watchedBelow_) + delta);
        // What is newly watched here is not on the lists yet: the next change above must reach it.
        for (uint32_t& round : t->markedRound_) round = 0;
    }
}

void Transform::Watch(WatchChannel channel) {
    ++watchers_[static_cast<int>(channel)];
    CountWatched(1);
}

void Transform::Unwatch(WatchChannel channel) {
    const int c = static_cast<int>(channel);
    assert(watchers_[c] > 0 && "unwatching a transform nobody watches");
    if (watchers_[c] == 0) return;
    --watchers_[c];
    CountWatched(-1);
    if (watchers_[c] == 0 && movedSlot_[c] >= 0) {
        MovedList(c)[static_cast<size_t>(movedSlot_[c])] = nullptr;
        movedSlot_[c] = -1;
    }
}

void Transform::MarkMovedOn(unsigned channels) {
    unsigned todo = 0;
    for (int c = 0; c < kWatchChannels; ++c) {
        if (!(channels & (1u << c)) || markedRound_[c] == movedRound[c]) continue;
        todo |= 1u << c;
        markedRound_[c] = movedRound[c];
        if (watchers_[c] && movedSlot_[c] < 0) {
            auto& list = MovedList(c);
            movedSlot_[c] = static_cast<int32_t>(list.size());
            list.push_back(this);
        }
    }
    if (!todo) return;
    for (Transform* c : children_)
        if (c->watchedBelow_) c->MarkMovedOn(todo);
}

void Transform::TakeMoved(std::vector<Transform*>& out, WatchChannel channel) {
    const int c = static_cast<int>(channel);
    out.clear();
    out.swap(MovedList(c));
    for (Transform* t : out)
        if (t) t->movedSlot_[c] = -1;
    // A new round: every change from now on lists its transforms again.
    if (++movedRound[c] == 0) movedRound[c] = 1;
}

void Transform::Renumber(size_t from) {
    for (size_t i = from; i < children_.size(); ++i) children_[i]->siblingIndex_ = static_cast<int>(i);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject() && c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const { return parent_ ? siblingIndex_ : 0; }

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    size_t from = static_cast<size_t>(siblingIndex_);
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(from));
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
    parent_->Renumber(std::min(from, static_cast<size_t>(index)));
    if (static_cast<size_t>(index) != from) Internal_AfterSiblingChange();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }

void Transform::DetachChildren() {
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

void Transform::LookAt(const Vector3& point, const Vector3& worldUp) {
    Vector3 dir = point - position();
    if (dir.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Translate(const Vector3& t, Space space) {
    if (space == Space::World)
        set_position(position() + t);
    else
        set_position(position() + TransformDirection(t));
}

void Transform::Translate(const Vector3& t, const Transform* relativeTo) {
    set_position(position() + (relativeTo ? relativeTo->TransformDirection(t) : t));
}

void Transform::Rotate(const Vector3& euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    if (space == Space::Self)
        set_localRotation(localRotation_ * q);
    else
        set_rotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    if (space == Space::Self)
        set_localRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        set_rotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

// Compared for equality only: the low bits change with every change above.
unsigned Transform::version() const { return versionBelow(nullptr); }

unsigned Transform::versionBelow(const Transform* ancestor) const { return static_cast<unsigned>(ChainVersionBelow(ancestor)); }

}  // namespace platform
