#pragma once
// A clip: per-bone tracks sampled at a fixed rate, root-motion tracks, a length, a loop flag and
// named events. Samples are flat float arrays (3 per position or scale, 4 per rotation), so a clip
// file stays compact as typed JSON text and sampling is an index and one interpolation.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/TypeInfo.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
TypeInfo& DescribeType(TypeTag<WrapMode>);

// One animated bone. `path` is relative to the animated object ("metarig/mixamorig:Hips"); a track
// may instead name a humanoid bone ("LeftUpperArm"), found through the animator's bone map, so one
// clip drives rigs whose bones are named differently.
struct BoneTrack {
    std::string path;
    std::string humanBone;
    std::vector<float> positions;  // x y z per frame; empty when the position is not animated
    std::vector<float> rotations;  // x y z w per frame
    std::vector<float> scales;     // x y z per frame

    friend TypeInfo& DescribeType(TypeTag<BoneTrack>);
};

// A named operation called on the animated object's components when playback passes `time`.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;

    friend TypeInfo& DescribeType(TypeTag<AnimationEvent>);
};

class AnimationClip {
public:
    std::string name;
    float frameRate = 30.0f;
    float length = 1.0f;  // seconds
    bool loop = false;
    WrapMode wrapMode = WrapMode::Default;  // for the legacy animation component
    std::vector<BoneTrack> tracks;
    // The root's displacement since the clip's start, in the animated object's frame (x y z, and
    // x y z w per frame). Empty: the clip moves nothing.
    std::vector<float> rootPositions;
    std::vector<float> rootRotations;
    std::vector<AnimationEvent> events;  // sorted by time once Prepare ran

    bool hasRootMotion() const { return !rootPositions.empty() || !rootRotations.empty(); }
    bool isLooping() const { return loop; }
    int frameCount() const;

    // Sorts events and checks the sample arrays; false (with a reason) when the clip is unusable.
    bool Prepare(std::string* error = nullptr);

    // Local time in [0, length] of an unbounded play time (loops wrap, others clamp).
    float LocalTime(float time) const;
    // Samples of track `track` at local time `t`; false when that channel is not animated.
    bool SamplePosition(const BoneTrack& track, float t, Vector3& out) const;
    bool SampleRotation(const BoneTrack& track, float t, Quaternion& out) const;
    bool SampleScale(const BoneTrack& track, float t, Vector3& out) const;
    // The root's pose at local time `t` (identity when the clip has no root motion).
    Vector3 RootPosition(float t) const;
    Quaternion RootRotation(float t) const;
    // The root's motion between two unbounded play times, in the frame of the root at `from`;
    // loops add whole cycles. Non-looping clips hold their last pose past the end.
    void RootDelta(float from, float to, Vector3& outPosition, Quaternion& outRotation) const;

    friend TypeInfo& DescribeType(TypeTag<AnimationClip>);

    // The two samples around local time `t` and the blend between them, found once per clip and
    // used for every track.
    struct FramePair {
        int i0, i1;
        float f;
    };
    FramePair FrameAt(float t) const;
    static Vector3 LerpVector(const std::vector<float>& samples, const FramePair& at) {
        const float* a = &samples[static_cast<size_t>(at.i0) * 3];
        const float* b = &samples[static_cast<size_t>(at.i1) * 3];
        return {a[0] + (b[0] - a[0]) * at.f, a[1] + (b[1] - a[1]) * at.f, a[2] + (b[2] - a[2]) * at.f};
    }
    // Inline, below: the pose loops call it for every bone of every layer.
    static Quaternion NlerpRotation(const std::vector<float>& samples, const FramePair& at);

private:
    void Frame(float t, int& i0, int& i1, float& f) const;
};

// Blends rotations by weight (sign-aligned sum, normalised): exact for two, close for a few.
inline void AccumulateRotation(Quaternion& sum, const Quaternion& q, float w) {
    float s = (sum.x * q.x + sum.y * q.y + sum.z * q.z + sum.w * q.w) < 0.0f ? -w : w;
    sum.x += q.x * s;
    sum.y += q.y * s;
    sum.z += q.z * s;
    sum.w += q.w * s;
}
// Inline: the pose blends call these for every bone of every layer each frame.
inline Quaternion NormalizeOrIdentity(const Quaternion& q) {
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n < 1e-8f) return Quaternion::identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
// Normalised linear blend along the shorter way.
inline Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float s = d < 0.0f ? -t : t, r = 1.0f - t;
    Quaternion q(a.x * r + b.x * s, a.y * r + b.y * s, a.z * r + b.z * s, a.w * r + b.w * s);
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n < 1e-16f) return Quaternion::identity();
    float inv = 1.0f / std::sqrt(n);
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

inline Quaternion AnimationClip::NlerpRotation(const std::vector<float>& samples, const FramePair& at) {
    const float* a = &samples[static_cast<size_t>(at.i0) * 4];
    const float* b = &samples[static_cast<size_t>(at.i1) * 4];
    return Nlerp(Quaternion(a[0], a[1], a[2], a[3]), Quaternion(b[0], b[1], b[2], b[3]), at.f);
}

}  // namespace platform
