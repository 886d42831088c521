/*
 * Evaluates a float curve from keyframes and edits the key list. Both lookup and insertion
 * binary-search keys_, so the vector must stay sorted by time: bulk assignment sorts it, and
 * single insertions go to the position the search found. Tangents are stored as slopes per unit of
 * time and are scaled to the segment length only during evaluation.
 */
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// t runs from 0 at p0 to 1 at p1, and m0 and m1 must already be scaled by the segment length. At t
// = 0.5 the four weights are 0.5, 0.125, -0.125 and 0.5.
float HermiteInterpolate(float t, float p0, float m0, float m1, float p1) {
    float t2 = t * t;
    float t3 = t2 * t;
    float a = 2.0f * t3 - 3.0f * t2 + 1.0f;
    float b = t3 - 2.0f * t2 + t;
    float c = t3 - t2;
    float d = -2.0f * t3 + 3.0f * t2;
    return a * p0 + b * m0 + c * m1 + d * p1;
}

// Keys closer than 1e-7 in time give a flat slope instead of a huge or infinite one.
float SafeDiv(float y, float x) { return std::fabs(x) > 1e-7f ? y / x : 0.0f; }

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) { Sort(); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }

void AnimationCurve::set_keys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    Sort();
}

void AnimationCurve::Sort() {
    // Stable, so keys that share a time keep the order they were given in.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN fails both range checks below, and the search would then return end(), which must not be
    // dereferenced.
    if (std::isnan(time)) return std::numeric_limits<float>::quiet_NaN();
    if (keys_.size() == 1 || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key with time > t; the segment is [rhs - 1, rhs].
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& rhs = *it;
    const Keyframe& lhs = *(it - 1);
    float dx = rhs.time - lhs.time;
    float t = 0.0f, m0 = 0.0f, m1 = 0.0f;
    if (dx != 0.0f) {
        t = (time - lhs.time) / dx;
        // Turns slope per time unit into slope over t in 0..1: a tangent of 3 on a segment 2 long
        // becomes 6.
        m0 = lhs.outTangent * dx;
        m1 = rhs.inTangent * dx;
    }
    // An infinite tangent stays infinite after scaling; in the polynomial it would give infinity
    // or NaN.
    if (!std::isfinite(m0) || !std::isfinite(m1)) return lhs.value;  // stepped
    return HermiteInterpolate(t, lhs.value, m0, m1, rhs.value);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) return -1;
    // insert can reallocate, so the index below is taken from the iterator it returns.
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    int index = AddKey(Keyframe(time, value));
    if (index != -1) SmoothTangents(index, 0.0f);
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve::MoveKey: index out of range");
    // Copied first, because key may refer to an element of keys_ that the erase shifts or
    // destroys.
    Keyframe moved = key;
    float oldTime = keys_[static_cast<std::size_t>(index)].time;
    keys_.erase(keys_.begin() + index);
    for (const Keyframe& k : keys_) {
        if (k.time == moved.time) {
            moved.time = oldTime;
            break;
        }
    }
    return AddKey(moved);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve::RemoveKey: index out of range");
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve::SmoothTangents: index out of range");
    int n = length();
    if (n < 2) return;
    Keyframe& k = keys_[static_cast<std::size_t>(index)];
    float m;
    if (index == 0) {
        m = SafeDiv(keys_[1].value - keys_[0].value, keys_[1].time - keys_[0].time);
    } else if (index == n - 1) {
        const Keyframe& p = keys_[static_cast<std::size_t>(index - 1)];
        m = SafeDiv(k.value - p.value, k.time - p.time);
    } else {
        const Keyframe& p = keys_[static_cast<std::size_t>(index - 1)];
        const Keyframe& q = keys_[static_cast<std::size_t>(index + 1)];
        float m1 = SafeDiv(k.value - p.value, k.time - p.time);
        float m2 = SafeDiv(q.value - k.value, q.time - k.time);
        // weight 1 takes only the slope before the key and -1 only the one after; slopes 2 and 4
        // with weight 0 give 3.
        m = (1.0f + weight) * 0.5f * m1 + (1.0f - weight) * 0.5f * m2;
    }
    k.inTangent = m;
    k.outTangent = m;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // With both facing tangents equal to the chord slope, the Hermite segment becomes a straight
    // line.
    float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, tangent), Keyframe(timeEnd, valueEnd, tangent, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    // Flat tangents at both ends leave only the value weights: a quarter of the way in time covers
    // 0.15625 of the change.
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, 0.0f), Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, value)});
    return AnimationCurve({Keyframe(timeStart, value, 0.0f, 0.0f), Keyframe(timeEnd, value, 0.0f, 0.0f)});
}

}  // namespace platform
