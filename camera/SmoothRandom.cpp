/*
 * Turns game time into smoothly varying pseudo-random values. Perlin holds seeded gradient and
 * permutation tables, FractalNoise sums scaled copies of its noise, and SmoothRandom samples that
 * sum at a point that moves with time. The SmoothRandom calls share one generator, built on first
 * use, so Seed has to run before any values that must be repeatable.
 */
#include "camera/SmoothRandom.h"

#include <chrono>
#include <cmath>
#include <random>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

std::unique_ptr<FractalNoise> SmoothRandom::s_Noise;

// r() gives values from -1 to 255/256, drawn in a fixed order, so a seed reproduces its tables.
// The 2D and 3D gradients are scaled to unit length; an all-zero draw has no direction and gets a
// fixed axis, which avoids dividing by zero.
Perlin::Perlin(uint32_t seed) {
    std::mt19937 rng(seed);
    auto r = [&] { return static_cast<float>(static_cast<int>(rng() % 512u) - 256) / 256.0f; };
    for (int i = 0; i < B; ++i) {
        p[static_cast<size_t>(i)] = i;
        g1[static_cast<size_t>(i)] = r();
        float x = r(), y = r();
        float l = std::sqrt(x * x + y * y);
        g2[static_cast<size_t>(i)] = l > 0 ? std::array<float, 2>{x / l, y / l} : std::array<float, 2>{1.0f, 0.0f};
        float a = r(), b = r(), c = r();
        float l3 = std::sqrt(a * a + b * b + c * c);
        g3[static_cast<size_t>(i)] = l3 > 0 ? std::array<float, 3>{a / l3, b / l3, c / l3} : std::array<float, 3>{1.0f, 0.0f, 0.0f};
    }
    for (int i = B - 1; i > 0; --i) std::swap(p[static_cast<size_t>(i)], p[rng() % B]);
    // Repeats the first B + 2 entries behind the table, so that a sum such as i + by1, at most 255
    // + 255 = 510, needs no second wrap.
    for (int i = 0; i < B + 2; ++i) {
        size_t d = static_cast<size_t>(B + i), s = static_cast<size_t>(i);
        p[d] = p[s];
        g1[d] = g1[s];
        g2[d] = g2[s];
        g3[d] = g3[s];
    }
}

namespace {
float SCurve(float t) { return t * t * (3.0f - 2.0f * t); }
float Lerp(float t, float a, float b) { return a + t * (b - a); }
// Finds the two lattice points around v and the offsets from them. Adding N makes the cast round
// down for negative input above -4096: v = -0.25 gives t = 4095.75, b0 = 255, b1 = 0, r0 = 0.75,
// r1 = -0.25.
void Setup(float v, int& b0, int& b1, float& r0, float& r1) {
    float t = v + Perlin::N;
    b0 = static_cast<int>(t) & Perlin::BM;
    b1 = (b0 + 1) & Perlin::BM;
    r0 = t - static_cast<float>(static_cast<int>(t));
    r1 = r0 - 1.0f;
}
}  // namespace

float Perlin::Noise(float x) const {
    int bx0, bx1;
    float rx0, rx1;
    Setup(x, bx0, bx1, rx0, rx1);
    float sx = SCurve(rx0);
    float u = rx0 * g1[static_cast<size_t>(p[static_cast<size_t>(bx0)])];
    float v = rx1 * g1[static_cast<size_t>(p[static_cast<size_t>(bx1)])];
    return Lerp(sx, u, v);
}

// Hashes the four cell corners through p, takes the dot product of each corner's gradient with the
// offset from that corner, then blends along x and y. The result is 0 at integer coordinates.
float Perlin::Noise(float x, float y) const {
    int bx0, bx1, by0, by1;
    float rx0, rx1, ry0, ry1;
    Setup(x, bx0, bx1, rx0, rx1);
    Setup(y, by0, by1, ry0, ry1);
    int i = p[static_cast<size_t>(bx0)], j = p[static_cast<size_t>(bx1)];
    int b00 = p[static_cast<size_t>(i + by0)], b10 = p[static_cast<size_t>(j + by0)];
    int b01 = p[static_cast<size_t>(i + by1)], b11 = p[static_cast<size_t>(j + by1)];
    float sx = SCurve(rx0), sy = SCurve(ry0);
    auto at = [&](int b, float rx, float ry) {
        const auto& q = g2[static_cast<size_t>(b)];
        return rx * q[0] + ry * q[1];
    };
    float a = Lerp(sx, at(b00, rx0, ry0), at(b10, rx1, ry0));
    float b = Lerp(sx, at(b01, rx0, ry1), at(b11, rx1, ry1));
    return Lerp(sy, a, b);
}

float Perlin::Noise(float x, float y, float z) const {
    int bx0, bx1, by0, by1, bz0, bz1;
    float rx0, rx1, ry0, ry1, rz0, rz1;
    Setup(x, bx0, bx1, rx0, rx1);
    Setup(y, by0, by1, ry0, ry1);
    Setup(z, bz0, bz1, rz0, rz1);
    int i = p[static_cast<size_t>(bx0)], j = p[static_cast<size_t>(bx1)];
    int b00 = p[static_cast<size_t>(i + by0)], b10 = p[static_cast<size_t>(j + by0)];
    int b01 = p[static_cast<size_t>(i + by1)], b11 = p[static_cast<size_t>(j + by1)];
    float t = SCurve(rx0), sy = SCurve(ry0), sz = SCurve(rz0);
    auto at = [&](int b, float rx, float ry, float rz) {
        const auto& q = g3[static_cast<size_t>(b)];
        return rx * q[0] + ry * q[1] + rz * q[2];
    };
    // The corner hashes already cover x and y; adding bz selects the gradients of one z plane.
    auto layer = [&](int bz, float rz) {
        float a = Lerp(t, at(b00 + bz, rx0, ry0, rz), at(b10 + bz, rx1, ry0, rz));
        float b = Lerp(t, at(b01 + bz, rx0, ry1, rz), at(b11 + bz, rx1, ry1, rz));
        return Lerp(sy, a, b);
    };
    return Lerp(sz, layer(bz0, rz0), layer(bz1, rz1));
}

FractalNoise::FractalNoise(float H, float lacunarity, float octaves, std::shared_ptr<Perlin> perlin)
    : m_Lacunarity(lacunarity), m_Noise(std::move(perlin)), m_Octaves(octaves) {
    // 8.36 octaves give 8 whole ones, and the extra exponent entry serves the remaining 0.36.
    m_IntOctaves = static_cast<int>(octaves);
    // Every entry holds the same value, lacunarity^-H (not one power per octave).
    m_Exponent.assign(static_cast<size_t>(m_IntOctaves + 1), std::pow(lacunarity, -H));
    if (!m_Noise) m_Noise = std::make_shared<Perlin>(static_cast<uint32_t>(
                      std::chrono::steady_clock::now().time_since_epoch().count()));
}

// The running weight, capped at 1, scales each further octave, so fine detail fades where the
// coarser signal is small. The fractional octave is added without offset or weight.
float FractalNoise::HybridMultifractal(float x, float y, float offset) const {
    float result = (m_Noise->Noise(x, y) + offset) * m_Exponent[0];
    float weight = result;
    x *= m_Lacunarity;
    y *= m_Lacunarity;
    int i = 1;
    for (; i < m_IntOctaves; ++i) {
        if (weight > 1.0f) weight = 1.0f;
        float signal = (m_Noise->Noise(x, y) + offset) * m_Exponent[static_cast<size_t>(i)];
        result += weight * signal;
        weight *= signal;
        x *= m_Lacunarity;
        y *= m_Lacunarity;
    }
    float remainder = m_Octaves - static_cast<float>(m_IntOctaves);
    result += remainder * m_Noise->Noise(x, y) * m_Exponent[static_cast<size_t>(m_IntOctaves)];
    return result;
}

// Folding with offset - |noise| and squaring puts ridges where the noise crosses zero. With offset
// 1, gain 2 and noise 0.2 the signal is 0.64, and the next octave's weight of 1.28 is cut to 1.
float FractalNoise::RidgedMultifractal(float x, float y, float offset, float gain) const {
    float signal = offset - std::fabs(m_Noise->Noise(x, y));
    signal *= signal;
    float result = signal, weight;
    for (int i = 1; i < m_IntOctaves; ++i) {
        x *= m_Lacunarity;
        y *= m_Lacunarity;
        weight = signal * gain;
        if (weight > 1.0f) weight = 1.0f;
        if (weight < 0.0f) weight = 0.0f;
        signal = offset - std::fabs(m_Noise->Noise(x, y));
        signal *= signal * weight;
        result += signal * m_Exponent[static_cast<size_t>(i)];
    }
    return result;
}

float FractalNoise::BrownianMotion(float x, float y) const {
    float value = 0.0f;
    int i = 0;
    for (; i < m_IntOctaves; ++i) {
        value += m_Noise->Noise(x, y) * m_Exponent[static_cast<size_t>(i)];
        x *= m_Lacunarity;
        y *= m_Lacunarity;
    }
    float remainder = m_Octaves - static_cast<float>(m_IntOctaves);
    value += remainder * m_Noise->Noise(x, y) * m_Exponent[static_cast<size_t>(i)];
    return value;
}

FractalNoise& SmoothRandom::Noise() {
    if (!s_Noise) s_Noise = std::make_unique<FractalNoise>(1.27f, 2.04f, 8.36f);
    return *s_Noise;
}

// Uses the same parameters as Noise(), so just the tables differ. The old generator is destroyed,
// so no reference from Noise() may be held across this call.
void SmoothRandom::Seed(uint32_t seed) {
    s_Noise = std::make_unique<FractalNoise>(1.27f, 2.04f, 8.36f, std::make_shared<Perlin>(seed));
}

platform::Vector3 SmoothRandom::GetVector3(float speed) {
    float t = platform::Time::time() * 0.01f * speed;
    FractalNoise& n = Noise();
    return platform::Vector3(n.HybridMultifractal(t, 15.73f, 0.0f), n.HybridMultifractal(t, 63.94f, 0.0f),
                             n.HybridMultifractal(t, 0.2f, 0.0f));
}

// Time is scaled by 0.01 twice: 100 seconds at speed 1 moves x by 0.01, where GetVector3 moves by
// 1.
float SmoothRandom::Get(float speed) {
    return Noise().HybridMultifractal(platform::Time::time() * 0.01f * speed * 0.01f, 15.7f, 0.65f);
}
