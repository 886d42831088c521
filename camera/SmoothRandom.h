#pragma once
// Smooth noise for the camera shakes: gradient noise with a hybrid multifractal on top.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vector3.h"

class Perlin {
public:
    static constexpr int B = 256, BM = 255, N = 4096;
    // Gradient tables shuffled from the seed.
    explicit Perlin(uint32_t seed);
    float Noise(float x) const;
    float Noise(float x, float y) const;
    float Noise(float x, float y, float z) const;

private:
    std::array<float, B + B + 2> g1;
    std::array<std::array<float, 2>, B + B + 2> g2;
    std::array<std::array<float, 3>, B + B + 2> g3;
    std::array<int, B + B + 2> p;
};

class FractalNoise {
public:
    FractalNoise(float H, float lacunarity, float octaves, std::shared_ptr<Perlin> perlin = nullptr);
    float HybridMultifractal(float x, float y, float offset) const;
    float RidgedMultifractal(float x, float y, float offset, float gain) const;
    float BrownianMotion(float x, float y) const;

    std::vector<float> m_Exponent;
    int m_IntOctaves = 0;
    float m_Lacunarity = 0.0f;
    std::shared_ptr<Perlin> m_Noise;
    float m_Octaves = 0.0f;
};

class SmoothRandom {
public:
    // Noise at game time * 0.01 * speed on three separate rows.
    static platform::Vector3 GetVector3(float speed);
    static float Get(float speed);
    // Restarts the shared noise from a seed (tests); by default it is seeded from the clock.
    static void Seed(uint32_t seed);

private:
    static FractalNoise& Noise();
    static std::unique_ptr<FractalNoise> s_Noise;
};
