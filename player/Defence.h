#pragma once
// The share of each kind of hit that an entity absorbs.
#include <vector>

#include "platform/core/RecycledBlocks.h"
#include "player/DamageType.h"

class Defence {
public:
    class DefencePrimitive {
    public:
        DefencePrimitive() = default;
        DefencePrimitive(::DamageType type, float multiplier) : DamageType(type), DefenceMultiplier(multiplier) {}
        ::DamageType DamageType = ::DamageType::Instant;
        float DefenceMultiplier = 0.0f;
    };

    Defence() = default;

    // Recycled: a ragdoll's bones each make a record at every knock-down.
    using Primitives = std::vector<DefencePrimitive, platform::RecycledAllocator<DefencePrimitive>>;

    // Designer data may hold several primitives of one type; reads take the last.
    Primitives defencePrimitives;
    float MinLimit = 0.0f;
    float MaxLimit = 1.0f;

    void Init(int capacity);
    float GetValue(DamageType type) const;
    // Clamped into [MinLimit, MaxLimit]; the first primitive of the type takes it.
    void SetValue(DamageType type, float value);
    void Set(const Defence& other);
    void Add(const Defence& other);
    // The limits are summed here as in Add; nothing calls it, and the record keeps that behaviour.
    void Sub(const Defence& other);

    friend Defence operator+(const Defence& a, const Defence& b);
    friend Defence operator-(const Defence& a, const Defence& b);
    friend Defence operator*(const Defence& a, float k);
};
