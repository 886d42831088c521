#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Serializer.h"

namespace platform {

TypeInfo& DescribeType(TypeTag<WrapMode>) {
    return TypeBuilder<WrapMode>("Platform.WrapMode")
        .Value("Default", WrapMode::Default)
        .Value("Once", WrapMode::Once)
        .Value("Loop", WrapMode::Loop)
        .Value("PingPong", WrapMode::PingPong)
        .Value("ClampForever", WrapMode::ClampForever)
        .Info();
}

TypeInfo& DescribeType(TypeTag<BoneTrack>) {
    return TypeBuilder<BoneTrack>("Platform.BoneTrack")
        .Field("path", &BoneTrack::path)
        .Field("humanBone", &BoneTrack::humanBone)
        .Field("positions", &BoneTrack::positions)
        .Field("rotations", &BoneTrack::rotations)
        .Field("scales", &BoneTrack::scales)
        .Info();
}

TypeInfo& DescribeType(TypeTag<AnimationEvent>) {
    return TypeBuilder<AnimationEvent>("Platform.AnimationEvent")
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Info();
}

TypeInfo& DescribeType(TypeTag<AnimationClip>) {
    return TypeBuilder<AnimationClip>("Platform.AnimationClip")
        .Field("name", &AnimationClip::name)
        .Field("frameRate", &AnimationClip::frameRate)
        .Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("tracks", &AnimationClip::tracks)
        .Field("rootPositions", &AnimationClip::rootPositions)
        .Field("rootRotations", &AnimationClip::rootRotations)
        .Field("events", &AnimationClip::events)
        .Info();
}

AnimationClip::FramePair AnimationClip::FrameAt(float t) const {
    FramePair p;
    Frame(t, p.i0, p.i1, p.f);
    return p;
}

int AnimationClip::frameCount() const { return std::max(1, static_cast<int>(length * frameRate + 0.5f) + 1); }

bool AnimationClip::Prepare(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = "Clip " + name + ": " + why;
        return false;
    };
    if (!(length > 0.0f) || !std::isfinite(length)) return fail("length must be positive");
    if (!(frameRate > 0.0f) || !std::isfinite(frameRate)) return fail("frame rate must be positive");
    // A clip file with fewer samples than frames would read past its arrays.
    size_t frames = static_cast<size_t>(frameCount());
    auto sized = [&](const std::vector<float>& v, size_t n) { return v.empty() || v.size() == frames * n; };
    for (const BoneTrack& t : tracks)
        if (!sized(t.positions, 3) || !sized(t.rotations, 4) || !sized(t.scales, 3))
            return fail("track " + (t.path.empty() ? t.humanBone : t.path) + " has " + "the wrong number of samples");
    if (!sized(rootPositions, 3) || !sized(rootRotations, 4)) return fail("root motion has the wrong number of samples");
    std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return true;
}

float AnimationClip::LocalTime(float time) const {
    if (loop) {
        if (time >= 0.0f && time < length * 16777216.0f) {
            // The remainder fmod gives, which is exact, worked out exactly in doubles for a fraction of
            // its cost. Below 2^24 cycles: the time and each cycle's end are whole multiples of the
            // length's last bit, so the quotient is never within a double's rounding of a whole
            // number it does not reach; the cycles times the length fit in 53 bits; the rest is a float.
            const double l = length, x = time;
            return static_cast<float>(x - static_cast<double>(static_cast<std::int64_t>(x / l)) * l);
        }
        float t = std::fmod(time, length);
        return t < 0.0f ? t + length : t;
    }
    return std::clamp(time, 0.0f, length);
}

void AnimationClip::Frame(float t, int& i0, int& i1, float& f) const {
    int last = frameCount() - 1;
    float x = std::clamp(t * frameRate, 0.0f, static_cast<float>(last));
    i0 = std::min(static_cast<int>(x), last);
    i1 = std::min(i0 + 1, last);
    f = x - static_cast<float>(i0);
}

namespace {
Vector3 Vec3At(const std::vector<float>& v, int i) { return {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]}; }
Quaternion QuatAt(const std::vector<float>& v, int i) { return {v[i * 4], v[i * 4 + 1], v[i * 4 + 2], v[i * 4 + 3]}; }
}  // namespace

bool AnimationClip::SamplePosition(const BoneTrack& track, float t, Vector3& out) const {
    if (track.positions.empty()) return false;
    int a, b;
    float f;
    Frame(t, a, b, f);
    out = Vector3::Lerp(Vec3At(track.positions, a), Vec3At(track.positions, b), f);
    return true;
}

bool AnimationClip::SampleRotation(const BoneTrack& track, float t, Quaternion& out) const {
    if (track.rotations.empty()) return false;
    int a, b;
    float f;
    Frame(t, a, b, f);
    out = Nlerp(QuatAt(track.rotations, a), QuatAt(track.rotations, b), f);
    return true;
}

bool AnimationClip::SampleScale(const BoneTrack& track, float t, Vector3& out) const {
    if (track.scales.empty()) return false;
    int a, b;
    float f;
    Frame(t, a, b, f);
    out = Vector3::Lerp(Vec3At(track.scales, a), Vec3At(track.scales, b), f);
    return true;
}

Vector3 AnimationClip::RootPosition(float t) const {
    if (rootPositions.empty()) return Vector3::zero();
    int a, b;
    float f;
    Frame(t, a, b, f);
    return Vector3::Lerp(Vec3At(rootPositions, a), Vec3At(rootPositions, b), f);
}

Quaternion AnimationClip::RootRotation(float t) const {
    if (rootRotations.empty()) return Quaternion::identity();
    int a, b;
    float f;
    Frame(t, a, b, f);
    return Nlerp(QuatAt(rootRotations, a), QuatAt(rootRotations, b), f);
}

void AnimationClip::RootDelta(float from, float to, Vector3& outPosition, Quaternion& outRotation) const {
    outPosition = Vector3::zero();
    outRotation = Quaternion::identity();
    if (!hasRootMotion() || to == from) return;
    // Accumulates the segments [a, b] inside single cycles, each in the frame reached so far.
    auto segment = [&](float a, float b) {
        if (rootRotations.empty()) {
            // The root never turns: the frame stays the start's and the turns below are identities,
            // which leave every sum as it is bit for bit (they only change a zero's sign, and the
            // sum, begun at +0, never holds a -0).
            outPosition += RootPosition(b) - RootPosition(a);
            return;
        }
        Quaternion ra = RootRotation(a);
        Quaternion inv = Quaternion::Inverse(ra);
        Vector3 dp = inv * (RootPosition(b) - RootPosition(a));
        Quaternion dq = inv * RootRotation(b);
        outPosition += outRotation * dp;
        outRotation = NormalizeOrIdentity(outRotation * dq);
    };
    if (!loop) {
        segment(std::clamp(from, 0.0f, length), std::clamp(to, 0.0f, length));
        return;
    }
    if (to < from) {
        // Played backwards: the inverse of the forward motion.
        Vector3 p;
        Quaternion q;
        RootDelta(to, from, p, q);
        outRotation = Quaternion::Inverse(q);
        outPosition = outRotation * -p;
        return;
    }
    float cycleStart = std::floor(from / length) * length;
    float a = from;
    // A guard against huge steps: more than a few hundred cycles in one update is not motion.
    for (int guard = 0; guard < 512 && a < to; ++guard) {
        float cycleEnd = cycleStart + length;
        float b = std::min(to, cycleEnd);
        segment(a - cycleStart, b - cycleStart);
        a = b;
        cycleStart = cycleEnd;
    }
}

}  // namespace platform
