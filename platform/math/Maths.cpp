/*
 * Computes repeatable gradient noise in one and two dimensions. A sample finds its lattice cell,
 * hashes the cell's corners through the permutation table to choose gradients, and blends their
 * contributions with a smooth fade before mapping to 0..1. Nothing mutable is kept, so equal
 * inputs give equal results, and the pattern repeats every 256 units along each axis.
 */
#include "platform/math/Maths.h"

#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Ken Perlin's reference permutation, repeated.
constexpr std::uint8_t kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps the index, so sums such as Perm(xi) + yi + 1, up to 511, stay inside the table.
inline int Perm(int i) { return kPerm[i & 255]; }

// Slope and curvature are zero at t = 0 and t = 1, so neighbouring cells join without visible
// creases.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline float Grad2(int hash, float x, float y) {
    // Eight unit-ish directions.
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

inline float Grad1(int hash, float x) {
    // The low three bits choose the steepness and bit 3 the sign: hash 11 gives -4, a slope of
    // -0.5 after scaling.
    float g = 1.0f + static_cast<float>(hash & 7);  // 1..8
    if (hash & 8) g = -g;
    return g * x * 0.125f;
}

inline float LerpF(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float Maths::PerlinNoise(float x, float y) {
    float fx = std::floor(x), fy = std::floor(y);
    // Masking a 64-bit integer allows coordinates beyond int range and wraps negatives: cell -1
    // becomes 255.
    int xi = static_cast<int>(static_cast<std::int64_t>(fx) & 255);
    int yi = static_cast<int>(static_cast<std::int64_t>(fy) & 255);
    float xf = x - fx, yf = y - fy;
    float u = Fade(xf), v = Fade(yf);
    // Hashing x first and then adding y gives each corner its own lookup, shared with the cells
    // next to it.
    int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
    int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
    float x1 = LerpF(Grad2(aa, xf, yf), Grad2(ba, xf - 1.0f, yf), u);
    float x2 = LerpF(Grad2(ab, xf, yf - 1.0f), Grad2(bb, xf - 1.0f, yf - 1.0f), u);
    float n = LerpF(x1, x2, v);  // about [-1, 1]
    return Clamp01(0.5f * (n + 1.0f));
}

float Maths::PerlinNoise1D(float x) {
    float fx = std::floor(x);
    int xi = static_cast<int>(static_cast<std::int64_t>(fx) & 255);
    float xf = x - fx;
    // The peak comes mid-cell when slopes 1 and -1 face each other: 0.5 from both sides.
    float n = LerpF(Grad1(Perm(xi), xf), Grad1(Perm(xi + 1), xf - 1.0f), Fade(xf));  // within [-0.5, 0.5]
    return Clamp01(n + 0.5f);
}

}  // namespace platform
