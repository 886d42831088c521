#pragma once
// Keyframed float curve evaluated with cubic Hermite segments.
#include <initializer_list>
#include <vector>

namespace platform {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key (value per second)
    float outTangent = 0.0f;  // slope leaving the key

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

// Outside the key range the curve holds the first/last key's value. An
// infinite tangent makes the segment a step (holds the left key's value).
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Sorted by time.
    const std::vector<Keyframe>& keys() const { return keys_; }
    void set_keys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_.at(static_cast<std::size_t>(index)); }

    float Evaluate(float time) const;

    // Inserts at its time; returns the index, or -1 when a key already has that time.
    int AddKey(const Keyframe& key);
    // As AddKey(Keyframe), with smooth tangents computed from the neighbours.
    int AddKey(float time, float value);
    // Replaces key index; returns its new index. If another key already has
    // key.time, the old key's time is kept instead.
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);
    // Averages the slopes on both sides of key index; weight in [-1, 1] biases.
    void SmoothTangents(int index, float weight);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

private:
    void Sort();
    std::vector<Keyframe> keys_;
};

}  // namespace platform
