/*
 * Draws random numbers, points, rotations and colours from one xorshift state shared by every
 * caller. Next advances that state; value scales its bits to a float, the float Range and the
 * samplers build on value, and the integer Range takes Next directly. Seeding or restoring the
 * state fixes the sequence that follows, so adding, dropping or reordering a draw shifts later
 * results.
 */
#include "platform/math/Random.h"

#include <chrono>
#include <cmath>

#include "platform/math/Maths.h"

namespace platform {

namespace {

// The + 1u keeps the state from being all zero, which xorshift could never leave: seed 0 gives s0
// = 0 but s1 = 1.
Random::State Seeded(std::uint32_t seed) {
    Random::State s;
    s.s0 = seed;
    s.s1 = s.s0 * 1812433253u + 1u;
    s.s2 = s.s1 * 1812433253u + 1u;
    s.s3 = s.s2 * 1812433253u + 1u;
    return s;
}

// Seeded from the clock at startup.
Random::State& GlobalState() {
    static Random::State state = Seeded(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return state;
}

}  // namespace

void Random::InitState(int seed) { GlobalState() = Seeded(static_cast<std::uint32_t>(seed)); }

Random::State Random::state() { return GlobalState(); }

void Random::set_state(const State& s) { GlobalState() = s; }

std::uint32_t Random::Next() {
    State& s = GlobalState();
    // Must read s0 before the words shift down and overwrite it.
    std::uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = (s.s3 ^ (s.s3 >> 19)) ^ (t ^ (t >> 8));
    return s.s3;
}

float Random::value() {
    // 23 random bits over 2^23 - 1 steps, so both 0 and 1 occur.
    return static_cast<float>(Next() & 0x007FFFFFu) * (1.0f / 8388607.0f);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracts in 64 bits because the span can exceed int. Range(-2, 3) has span 5, so the
    // remainder 0..4 maps to -2..2.
    std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(Next() % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    float t = value();
    // Exact at both ends (t = 0 gives min, t = 1 gives max).
    float r = minInclusive * (1.0f - t) + maxInclusive * t;
    // Rounding in the blend can land just outside the ends; sorting them first lets min exceed
    // max.
    float lo = Maths::Min(minInclusive, maxInclusive), hi = Maths::Max(minInclusive, maxInclusive);
    return Maths::Clamp(r, lo, hi);
}

Vector3 Random::onUnitSphere() {
    // Equal slices of z cover equal areas of a sphere, so a uniform z does not crowd the poles.
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 2.0f * Maths::PI);
    float r = std::sqrt(Maths::Max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// Volume grows with the cube of the radius, hence the cube root: a draw of 0.125 gives radius 0.5.
Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Vector2 Random::insideUnitCircle() {
    float a = Range(0.0f, 2.0f * Maths::PI);
    // Area grows with the square of the radius: a draw of 0.25 gives radius 0.5.
    float r = std::sqrt(value());
    return {r * std::cos(a), r * std::sin(a)};
}

Quaternion Random::rotation() {
    for (;;) {
        Quaternion q(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        float n = Quaternion::Dot(q, q);
        // Redraws when the vector is too short to give a direction.
        if (n > 1e-6f) return Quaternion::Normalize(q);
    }
}

Quaternion Random::rotationUniform() {
    // Shoemake's subgroup algorithm.
    float u1 = value(), u2 = value(), u3 = value();
    float r1 = std::sqrt(Maths::Max(0.0f, 1.0f - u1)), r2 = std::sqrt(u1);
    float t1 = 2.0f * Maths::PI * u2, t2 = 2.0f * Maths::PI * u3;
    return Quaternion::Normalize({r1 * std::sin(t1), r1 * std::cos(t1), r2 * std::sin(t2), r2 * std::cos(t2)});
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
    // Takes four draws even when a min equals its max, so each overload advances the state
    // equally.
    float h = Maths::Lerp(hueMin, hueMax, value());
    float s = Maths::Lerp(saturationMin, saturationMax, value());
    float v = Maths::Lerp(valueMin, valueMax, value());
    Color c = Color::HSVToRGB(h, s, v, true);
    c.a = Maths::Lerp(alphaMin, alphaMax, value());
    return c;
}

}  // namespace platform
