// The animator's pose side: binding clips to bones, sampling and blending states and layers,
// writing the pose, root motion.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {
// The path of `t` under `root` ("Hips/Spine"), written into `out`'s storage. A separator stands
// only before a non-empty rest of the path.
void PathFrom(const Transform* root, const Transform* t, std::string& out) {
    static thread_local std::vector<const Transform*> chain;
    chain.clear();
    for (const Transform* x = t; x && x != root; x = x->parent()) chain.push_back(x);
    size_t firstNamed = chain.size();  // the deepest link with a name
    for (size_t i = 0; i < chain.size() && firstNamed == chain.size(); ++i)
        if (!chain[i]->name().empty()) firstNamed = i;
    out.clear();
    for (size_t i = chain.size(); i-- > 0;) {
        out += chain[i]->name();
        if (i > firstNamed) out += '/';
    }
}
Vector3 MirrorPosition(Vector3 v) { return {-v.x, v.y, v.z}; }
Quaternion MirrorRotation(const Quaternion& q) { return {q.x, -q.y, -q.z, q.w}; }
}  // namespace

void Animator::Bind() {
    // A pooled person is bound again each time it is taken: the tables are refilled in the storage
    // of the last binding, so binding the same rig and controller again allocates nothing.
    // A bone keeps the rest pose of its first binding: a rebind made while the body lies dead, sits
    // or hangs in a ragdoll's pose would otherwise make that pose the rest of every bone no clip of
    // the current states moves (a respawned hero walking with his head on his chest).
    boundBefore_.assign(bones_.begin(), bones_.end());
    bindingsSeen_.fill(BindingSeen{});
    bones_.clear();
    renderers_.clear();
    humanBones_.fill(-1);
    Transform* root = transform();
    if (!root || !controller_) {
        bindings_.clear();
        layerMasks_.clear();
        return;
    }
    // A rig has a few dozen bones: a search of the bound ones costs less than a table's allocations,
    // and a pooled person is bound again each time it is taken.
    static thread_local std::vector<const Transform*> index;
    index.clear();
    auto boneOf = [&](Transform* t) -> int {
        if (!t) return -1;
        auto it = std::find(index.begin(), index.end(), t);
        if (it != index.end()) return static_cast<int>(it - index.begin());
        Bone b;
        b.transform = Ref<Transform>(t);
        auto before = std::find_if(boundBefore_.begin(), boundBefore_.end(), [t](const Bone& o) { return o.transform.get() == t; });
        if (before != boundBefore_.end()) {
            b.defaultPosition = before->defaultPosition;
            b.defaultRotation = before->defaultRotation;
            b.defaultScale = before->defaultScale;
        } else {
            b.defaultPosition = t->localPosition();
            b.defaultRotation = t->localRotation();
            b.defaultScale = t->localScale();
        }
        bones_.push_back(std::move(b));
        index.push_back(t);
        return static_cast<int>(bones_.size()) - 1;
    };
    auto find = [&](const std::string& path) -> Transform* { return path.empty() ? root : root->Find(path); };
    if (humanoidMap_)
        for (const HumanBoneEntry& e : humanoidMap_->bones) {
            HumanBone hb = HumanBoneFromName(e.humanBone);
            if (hb == HumanBone::LastBone) continue;
            int bi = boneOf(find(e.path));
            humanBones_[static_cast<size_t>(hb)] = bi;
            if (bi >= 0) bones_[static_cast<size_t>(bi)].human = static_cast<int>(hb);
        }
    static thread_local std::vector<const AnimationClip*> clips;
    controller_->UsedClips(clips);
    for (const AnimationClip* clip : clips) {
        ClipBinding& cb = bindings_[clip];
        cb.bones.clear();
        cb.mirrored.clear();
        cb.reference.clear();
        cb.bones.reserve(clip->tracks.size());
        cb.mirrored.reserve(clip->tracks.size());
        cb.reference.reserve(clip->tracks.size());
        for (const BoneTrack& tr : clip->tracks) {
            int bi = -1;
            if (!tr.humanBone.empty()) {
                HumanBone hb = HumanBoneFromName(tr.humanBone);
                if (hb != HumanBone::LastBone) bi = humanBones_[static_cast<size_t>(hb)];
            } else {
                bi = boneOf(find(tr.path));
            }
            cb.bones.push_back(bi);
            int mi = bi;
            if (bi >= 0 && bones_[static_cast<size_t>(bi)].human >= 0) {
                HumanBone other = MirrorBone(static_cast<HumanBone>(bones_[static_cast<size_t>(bi)].human));
                int oi = humanBones_[static_cast<size_t>(other)];
                if (oi >= 0) mi = oi;
            }
            cb.mirrored.push_back(mi);
            Pose ref{Vector3::zero(), Vector3::one(), Quaternion::identity()};
            clip->SamplePosition(tr, 0.0f, ref.position);
            clip->SampleRotation(tr, 0.0f, ref.rotation);
            clip->SampleScale(tr, 0.0f, ref.scale);
            cb.reference.push_back(ref);
            for (int b : {bi, mi}) {
                if (b < 0) continue;
                Bone& bone = bones_[static_cast<size_t>(b)];
                bone.animPos |= !tr.positions.empty();
                bone.animRot |= !tr.rotations.empty();
                bone.animScale |= !tr.scales.empty();
            }
        }
    }
    // Whether each clip's tracks drive distinct bones, in the plain and the mirrored list. A clip
    // has a few dozen tracks: comparing them in pairs costs less than a table, once per binding.
    for (const AnimationClip* clip : clips) {
        ClipBinding& cb = bindings_[clip];
        cb.distinct = true;
        for (const std::vector<int>* map : {&cb.bones, &cb.mirrored})
            for (size_t i = 0; i < map->size() && cb.distinct; ++i)
                if ((*map)[i] >= 0 && std::find(map->begin() + static_cast<std::ptrdiff_t>(i) + 1, map->end(), (*map)[i]) != map->end())
                    cb.distinct = false;
    }
    // Tables of clips the controller does not use stay for a swap back; only the clips of the
    // current states are ever looked up, and those were all bound again above.
    ResizeKeeping(layerMasks_, spareMasks_, controller_->layers.size());
    bool masked = false;
    for (size_t li = 0; li < controller_->layers.size(); ++li) {
        if (controller_->layers[li].boneMask) {
            layerMasks_[li].resize(bones_.size());
            masked = true;
        } else {
            layerMasks_[li].clear();
        }
    }
    if (masked) {
        // Paths are only needed by masks, so they are made only for animators with one, each bone's
        // once, in one kept buffer.
        static thread_local std::string path;
        for (size_t b = 0; b < bones_.size(); ++b) {
            path.clear();
            if (const Transform* t = bones_[b].transform.get()) PathFrom(root, t, path);
            for (size_t li = 0; li < controller_->layers.size(); ++li)
                if (const auto& mask = controller_->layers[li].boneMask) layerMasks_[li][b] = mask->Includes(path, humanoidMap_.get()) ? 1 : 0;
        }
    }
    pose_.assign(bones_.size(), Pose{});
    acc_.assign(bones_.size(), Acc{});
    // Emptied, not dropped: each layer's buffers keep their storage for the next blends.
    // Sized for this rig now, so the first blend or interruption in play finds its room.
    ResizeKeeping(lastAcc_, spareAcc_, layers_.size());
    for (std::vector<Acc>& a : lastAcc_) {
        a.clear();
        a.reserve(bones_.size());
    }
    ResizeKeeping(snapshot_, spareAcc_, layers_.size());
    for (std::vector<Acc>& a : snapshot_) {
        a.clear();
        a.reserve(bones_.size());
    }
    scratch_.reserve(kBlendWeightsKept);
    for (LayerRun& run : layers_) run.fromSnapshot = false;
    static thread_local std::vector<Renderer*> found;
    found.clear();
    if (gameObject()) gameObject()->GetComponentsInChildren<Renderer>(found, true);
    for (Renderer* r : found) renderers_.emplace_back(r);
    found.clear();
    // Taken once per head, like the rest poses: the face's direction from a slumped head would
    // turn every later look-at off the mark.
    if (Transform* head = GetBoneTransform(HumanBone::Head);
        head && std::none_of(boundBefore_.begin(), boundBefore_.end(), [head](const Bone& o) { return o.transform.get() == head; }))
        headForwardLocal_ = Quaternion::Inverse(head->rotation()) * root->forward();
    // Room for the next rebind's copy of this binding, made now rather than on that rebind.
    boundBefore_.reserve(bones_.size());
    bound_ = true;
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    int i = static_cast<int>(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    if (!bound_) {
        // Before the first update: straight from the map.
        if (!humanoidMap_ || !transform()) return nullptr;
        const std::string& path = humanoidMap_->PathOf(bone);
        return path.empty() ? nullptr : transform()->Find(path);
    }
    int bi = humanBones_[static_cast<size_t>(i)];
    return bi >= 0 ? bones_[static_cast<size_t>(bi)].transform.get() : nullptr;
}

// Weights of a blend tree's children at the current parameters, into scratch_[base..].
void Animator::MotionWeights(const Motion& m, size_t base) {
    size_t n = m.children.size();
    scratch_.resize(base + n, 0.0f);
    float* w = scratch_.data() + base;
    std::fill(w, w + n, 0.0f);
    if (n == 0) return;
    switch (m.blendType) {
        case BlendTreeType::Simple1D: {
            float x = ParamValue(m.blendHash);
            if (x <= m.children[0].threshold) {
                w[0] = 1.0f;
            } else if (x >= m.children[n - 1].threshold) {
                w[n - 1] = 1.0f;
            } else {
                for (size_t i = 0; i + 1 < n; ++i) {
                    float a = m.children[i].threshold, b = m.children[i + 1].threshold;
                    if (x >= a && x <= b) {
                        float f = b > a ? (x - a) / (b - a) : 0.0f;
                        w[i] = 1.0f - f;
                        w[i + 1] = f;
                        break;
                    }
                }
            }
            break;
        }
        case BlendTreeType::Direct:
            for (size_t i = 0; i < n; ++i) w[i] = std::max(0.0f, ParamValue(m.directHashes[i]));
            return;  // direct weights are not normalised
        default: {
            // 2D: gradient bands over the children's positions.
            Vector2 p(ParamValue(m.blendHash), ParamValue(m.blendHashY));
            float total = 0.0f;
            for (size_t i = 0; i < n; ++i) {
                Vector2 pi = m.children[i].position;
                float wi = 1.0f;
                for (size_t j = 0; j < n && wi > 0.0f; ++j) {
                    if (j == i) continue;
                    Vector2 pij = m.children[j].position - pi;
                    float len2 = pij.x * pij.x + pij.y * pij.y;
                    if (len2 <= 1e-12f) continue;
                    Vector2 pip = p - pi;
                    float h = 1.0f - (pip.x * pij.x + pip.y * pij.y) / len2;
                    wi = std::min(wi, std::max(0.0f, h));
                }
                w[i] = wi;
                total += wi;
            }
            if (total <= 0.0f) {
                // Outside every band: the nearest child.
                size_t best = 0;
                float bestD = 1e30f;
                for (size_t i = 0; i < n; ++i) {
                    Vector2 d = m.children[i].position - p;
                    float dd = d.x * d.x + d.y * d.y;
                    if (dd < bestD) bestD = dd, best = i;
                }
                w[best] = 1.0f;
                return;
            }
            for (size_t i = 0; i < n; ++i) w[i] /= total;
            return;
        }
    }
}

void Animator::AccumulateMotion(int layer, const Motion* m, const Play_& p, float weight, bool collectEvents) {
    if (!m || weight <= 0.0f) return;
    if (!m->isBlendTree()) {
        if (m->clipAsset) AccumulateClip(layer, *m->clipAsset, p, weight, collectEvents);
        return;
    }
    size_t base = scratch_.size();
    MotionWeights(*m, base);
    for (size_t i = 0; i < m->children.size(); ++i) {
        float w = scratch_[base + i];
        if (w > 0.0f) AccumulateMotion(layer, m->children[i].motion.get(), p, weight * w, collectEvents);
    }
    scratch_.resize(base);
}

const Animator::ClipBinding* Animator::BindingOf(const AnimationClip& clip) {
    if (bindingsSeen_[0].clip == &clip) return bindingsSeen_[0].binding;
    if (bindingsSeen_[1].clip == &clip) {
        std::swap(bindingsSeen_[0], bindingsSeen_[1]);
        return bindingsSeen_[0].binding;
    }
    auto it = bindings_.find(&clip);
    if (it == bindings_.end()) return nullptr;
    bindingsSeen_[1] = bindingsSeen_[0];
    bindingsSeen_[0] = {&clip, &it->second};
    return &it->second;
}

void Animator::AccumulateClip(int layer, const AnimationClip& clip, const Play_& p, float weight, bool collectEvents) {
    if (clipSink_) clipSink_->push_back({&clip, weight});
    const ClipBinding* found = BindingOf(clip);
    if (!found) return;
    const ClipBinding& cb = *found;
    float len = clip.length;
    float t0 = p.prevTime * len, t1 = p.time * len;
    float t = clip.LocalTime(t1);
    bool additive = layer > 0 && controller_->layers[static_cast<size_t>(layer)].blendingMode == AnimatorLayerBlendingMode::Additive;
    const std::vector<int>& map = p.mirror ? cb.mirrored : cb.bones;
    const AnimationClip::FramePair at = clip.FrameAt(t);
    if (poseDirect_ && sampleBones_) {
        // What the blend below and CombineLayer make of one clip at full weight on the base layer:
        // each channel starts at +0 and takes the sample once, the weight 1 divides and scales
        // nothing, and the pose moves the whole way from its rest to it.
        for (size_t k = 0; k < clip.tracks.size(); ++k) {
            int bi = map[k];
            if (bi < 0) continue;
            const BoneTrack& tr = clip.tracks[k];
            Pose& out = pose_[static_cast<size_t>(bi)];
            if (!tr.positions.empty()) {
                Vector3 v = AnimationClip::LerpVector(tr.positions, at);
                if (p.mirror) v = MirrorPosition(v);
                out.position = Vector3::Lerp(out.position, Vector3::zero() + v, 1.0f);
            }
            if (!tr.rotations.empty()) {
                Quaternion q = AnimationClip::NlerpRotation(tr.rotations, at);
                if (p.mirror) q = MirrorRotation(q);
                out.rotation = NormalizeOrIdentity(Quaternion(0.0f + q.x, 0.0f + q.y, 0.0f + q.z, 0.0f + q.w));
            }
            if (!tr.scales.empty()) out.scale = Vector3::Lerp(out.scale, Vector3::zero() + AnimationClip::LerpVector(tr.scales, at), 1.0f);
        }
    }
    for (size_t k = 0; sampleBones_ && !poseDirect_ && k < clip.tracks.size(); ++k) {
        int bi = map[k];
        if (bi < 0) continue;
        const BoneTrack& tr = clip.tracks[k];
        Acc& a = acc_[static_cast<size_t>(bi)];
        if (!tr.positions.empty()) {
            Vector3 v = AnimationClip::LerpVector(tr.positions, at);
            if (additive) v -= cb.reference[k].position;
            if (p.mirror) v = MirrorPosition(v);
            a.position += v * weight;
            a.wp += weight;
        }
        if (!tr.rotations.empty()) {
            Quaternion q = AnimationClip::NlerpRotation(tr.rotations, at);
            if (additive) q = Quaternion::Inverse(cb.reference[k].rotation) * q;
            if (p.mirror) q = MirrorRotation(q);
            AccumulateRotation(a.rotation, q, weight);
            a.wr += weight;
        }
        if (!additive && !tr.scales.empty()) {
            a.scale += AnimationClip::LerpVector(tr.scales, at) * weight;
            a.ws += weight;
        }
    }
    if (layer == 0) {
        Vector3 dp;
        Quaternion dq;
        clip.RootDelta(t0, t1, dp, dq);
        if (p.mirror) {
            dp = MirrorPosition(dp);
            dq = MirrorRotation(dq);
        }
        rootDeltaLocal_ += dp * weight;
        AccumulateRotation(rootRotSum_, dq, weight);
        rootWeight_ += weight;
    }
    if (collectEvents && !clip.events.empty() && t1 != t0) {
        // Each time playback passes an event's time, once per pass; the very first update of a
        // state includes its start time.
        bool first = p.firstUpdate;
        float lo = std::min(t0, t1), hi = std::max(t0, t1);
        for (const AnimationEvent& e : clip.events) {
            if (clip.loop) {
                float k0 = std::ceil((lo - e.time) / len);
                if (!first && e.time + k0 * len <= lo) k0 += 1.0f;
                for (int n = 0; n < 16 && e.time + (k0 + n) * len <= hi; ++n) events_.push_back({&e});
            } else {
                float a = std::min(lo, len), b = std::min(hi, len);
                if ((e.time > a || (first && e.time >= a)) && e.time <= b && a < b) events_.push_back({&e});
            }
        }
    }
}

bool Animator::SamplesDirect(int layer) {
    if (layer != 0 || !sampleBones_ || !layerMasks_[0].empty()) return false;
    const LayerRun& run = layers_[0];
    const CompiledLayer* L = Layer(0);
    if (!L || run.inTransition || run.current.state < 0) return false;
    const Motion* m = L->states[static_cast<size_t>(run.current.state)].state->motion.get();
    if (!m || m->isBlendTree() || !m->clipAsset) return false;
    const ClipBinding* binding = BindingOf(*m->clipAsset);
    return binding && binding->distinct;
}

void Animator::SampleLayer(int layer, bool collectEvents) {
    poseDirect_ = SamplesDirect(layer);
    if (sampleBones_ && !poseDirect_)
        for (Acc& a : acc_) a = Acc{};
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    ClipWeights& infos = clipInfos_[static_cast<size_t>(layer)];
    infos.current.clear();
    infos.next.clear();
    const CompiledLayer* L = Layer(layer);
    if (!L || run.current.state < 0) return;
    // A layer with no weight is still timed, but its events stay silent.
    bool events = collectEvents && (layer == 0 || run.weight > 0.0f);
    float f = run.inTransition && run.duration > 0.0f ? std::clamp(run.elapsed / run.duration, 0.0f, 1.0f) : 0.0f;
    clipSink_ = &infos.current;
    if (run.inTransition && run.fromSnapshot) {
        // Leaving an interrupted blend: its frozen pose fades out instead of the source state.
        const std::vector<Acc>& snap = snapshot_[static_cast<size_t>(layer)];
        float w = 1.0f - f;
        for (size_t b = 0; b < snap.size() && b < acc_.size(); ++b) {
            const Acc& s = snap[b];
            Acc& a = acc_[b];
            if (s.wp > 0.0f) a.position += s.position * w, a.wp += w;
            if (s.wr > 0.0f) AccumulateRotation(a.rotation, s.rotation, w), a.wr += w;
            if (s.ws > 0.0f) a.scale += s.scale * w, a.ws += w;
        }
    } else {
        AccumulateMotion(layer, L->states[static_cast<size_t>(run.current.state)].state->motion.get(), run.current, 1.0f - f, events);
    }
    if (run.inTransition) {
        clipSink_ = &infos.next;
        AccumulateMotion(layer, L->states[static_cast<size_t>(run.next.state)].state->motion.get(), run.next, f, events);
    }
    clipSink_ = nullptr;
    // Kept only while blending: what an interruption would leave from.
    if (run.inTransition && sampleBones_) lastAcc_[static_cast<size_t>(layer)] = acc_;
    if (run.current.time != run.current.prevTime) run.current.firstUpdate = false;
    if (run.inTransition && run.next.time != run.next.prevTime) run.next.firstUpdate = false;
}

void Animator::CombineLayer(int layer) {
    float lw = layer == 0 ? 1.0f : layers_[static_cast<size_t>(layer)].weight;
    if (lw <= 0.0f) return;
    const std::vector<char>& mask = layerMasks_[static_cast<size_t>(layer)];
    bool additive = layer > 0 && controller_->layers[static_cast<size_t>(layer)].blendingMode == AnimatorLayerBlendingMode::Additive;
    for (size_t b = 0; b < bones_.size(); ++b) {
        if (!mask.empty() && !mask[b]) continue;
        const Acc& a = acc_[b];
        Pose& out = pose_[b];
        if (additive) {
            out.position += a.position * lw;
            if (a.wr > 0.0f)
                out.rotation = NormalizeOrIdentity(out.rotation * Nlerp(Quaternion::identity(), NormalizeOrIdentity(a.rotation), lw * std::min(1.0f, a.wr)));
            continue;
        }
        if (a.wp > 0.0f) out.position = Vector3::Lerp(out.position, a.position / a.wp, lw * std::min(1.0f, a.wp));
        if (a.wr > 0.0f) {
            float f = lw * std::min(1.0f, a.wr);
            out.rotation = f >= 1.0f ? NormalizeOrIdentity(a.rotation) : Nlerp(out.rotation, NormalizeOrIdentity(a.rotation), f);
        }
        if (a.ws > 0.0f) out.scale = Vector3::Lerp(out.scale, a.scale / a.ws, lw * std::min(1.0f, a.ws));
    }
}

void Animator::WritePose() {
    for (size_t b = 0; b < bones_.size(); ++b) {
        const Bone& bone = bones_[b];
        Transform* t = bone.transform.get();
        if (!t) continue;
        if (bone.animPos && bone.animRot) {
            t->SetLocalPositionAndRotation(pose_[b].position, pose_[b].rotation);
        } else {
            if (bone.animPos) t->set_localPosition(pose_[b].position);
            if (bone.animRot) t->set_localRotation(pose_[b].rotation);
        }
        if (bone.animScale) t->set_localScale(pose_[b].scale);
    }
}

void Animator::RootMotion(float dt) {
    Transform* tr = transform();
    Vector3 local = rootWeight_ > 0.0f ? rootDeltaLocal_ : Vector3::zero();
    Quaternion dq = rootWeight_ > 0.0f ? NormalizeOrIdentity(rootRotSum_) : Quaternion::identity();
    deltaPosition_ = tr->TransformVector(local);
    deltaRotation_ = dq;
    velocity_ = dt > 0.0f ? deltaPosition_ / dt : Vector3::zero();
    float angle = 2.0f * std::acos(std::clamp(std::fabs(dq.w), 0.0f, 1.0f));
    Vector3 axis(dq.x, dq.y, dq.z);
    if (dq.w < 0.0f) axis = -axis;
    float s = axis.magnitude();
    angularVelocity_ = dt > 0.0f && s > 1e-8f ? tr->TransformDirection(axis / s) * (angle / dt) : Vector3::zero();
    rootPosition_ = tr->position() + deltaPosition_;
    rootRotation_ = tr->rotation() * dq;

    // A behaviour on the object that overrides OnAnimatorMove takes over the motion.
    bool handled = false;
    GameObject* go = gameObject();
    for (int i = 0; i < go->componentCount(); ++i) {
        Component* any = go->GetComponentAtIndex(i);
        if (!any || !any->IsGameBehaviour()) continue;
        auto* gb = static_cast<GameBehaviour*>(any);
        if (!gb->isActiveAndEnabled()) continue;
        int before = GameBehaviour::defaultAnimatorMoveCalls();
        try {
            gb->OnAnimatorMove();
        } catch (const std::exception& e) {
            Debug::LogError(e.what(), Debug::CurrentStackTrace(1));
        }
        if (GameBehaviour::defaultAnimatorMoveCalls() == before) handled = true;
    }
    if (!handled && applyRootMotion) ApplyBuiltinRootMotion();
}

void Animator::ApplyBuiltinRootMotion() {
    Transform* tr = transform();
    if (!tr) return;
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (rb && !rb->isKinematic()) {
        // A falling body keeps falling: the animation does not hold it up unless it moves it up.
        Vector3 v = velocity_;
        if (rb->useGravity() && std::fabs(deltaPosition_.y) < 1e-6f) v.y = rb->velocity().y;
        rb->set_velocity(v);
        rb->MoveRotation(rootRotation_);
    } else if (rb) {
        rb->MovePosition(rootPosition_);
        rb->MoveRotation(rootRotation_);
    } else {
        tr->SetPositionAndRotation(rootPosition_, rootRotation_);
    }
}

}  // namespace platform
