#pragma once
// Weighted moving averages that smooth stick input, steering directions and camera targets.
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace detail {

// Newest sample first. The value weighs the newest numSamples - 1 entries by 1, coef, coef^2, ...; the
// oldest stored entry carries no weight. Histories start at zero, so the value ramps up.
template <class V>
class WeightedSamples {
public:
    WeightedSamples(int samplesNum, float coef)
        : samples(static_cast<size_t>(samplesNum > 1 ? samplesNum : 1)), weightCoef(coef),
          numSamples(static_cast<int>(samples.size())) {}

    void AddSample(const V& s) {
        for (size_t i = samples.size() - 1; i > 0; --i) samples[i] = samples[i - 1];
        samples[0] = s;
        if (numSamples < 2) {
            // Too short for the weighted form (it would divide 0 by 0): a plain average of what is held.
            V sum{};
            for (const V& x : samples) sum = sum + x;
            value = sum / static_cast<float>(samples.size());
            return;
        }
        V sum{};
        float w = 1.0f, wsum = 0.0f;
        for (int i = 0; i <= numSamples - 2; ++i) {
            sum = sum + samples[static_cast<size_t>(i)] * w;
            wsum += w;
            w *= weightCoef;
        }
        value = sum / wsum;
    }
    // Back to the state of a fresh WeightedSamples(samplesNum, coef), in the same storage.
    void Restart(int samplesNum, float coef) {
        samples.assign(static_cast<size_t>(samplesNum > 1 ? samplesNum : 1), V{});
        weightCoef = coef;
        numSamples = static_cast<int>(samples.size());
        value = V{};
    }
    const V& GetValue() const { return value; }
    const std::vector<V>& GetSamples() const { return samples; }

    V value{};
    std::vector<V> samples;
    float weightCoef;
    int numSamples;

protected:
    void Fill(const V& v) {
        for (V& x : samples) x = v;
    }
};

}  // namespace detail

class InputFilter : public detail::WeightedSamples<platform::Vector2> {
public:
    InputFilter(int samplesNum, float coef) : WeightedSamples(samplesNum, coef) {}
    // Every entry becomes v; the value is left as it was until the next sample.
    void Reset(const platform::Vector2& v) { Fill(v); }
};

class PositionFilter : public detail::WeightedSamples<platform::Vector3> {
public:
    PositionFilter(int samplesNum, float coef) : WeightedSamples(samplesNum, coef) {}
    // Every entry becomes v and the value is v at once.
    void Reset(const platform::Vector3& v) {
        Fill(v);
        AddSample(v);
    }
};
