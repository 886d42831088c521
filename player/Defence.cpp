/*
 * Stores one multiplier per entry and damage type and combines whole records. Set, Add, Sub and
 * the operators all write through SetValue, so the limits are settled first and the values are
 * then clamped against them.
 */
#include "player/Defence.h"

#include <algorithm>

void Defence::Init(int capacity) {
    // A negative capacity would turn into a huge size_t, so only positive ones reserve.
    if (capacity > 0) defencePrimitives.reserve(static_cast<size_t>(capacity));
}

float Defence::GetValue(DamageType type) const {
    for (auto it = defencePrimitives.rbegin(); it != defencePrimitives.rend(); ++it)
        if (it->DamageType == type) return it->DefenceMultiplier;
    // A type without an entry absorbs nothing, which also lets Add and Sub start from 0.
    return 0.0f;
}

void Defence::SetValue(DamageType type, float value) {
    value = std::max(MinLimit, std::min(value, MaxLimit));
    for (auto& p : defencePrimitives)
        if (p.DamageType == type) {
            p.DefenceMultiplier = value;
            return;
        }
    defencePrimitives.emplace_back(type, value);
}

void Defence::Set(const Defence& other) {
    MinLimit = other.MinLimit;
    MaxLimit = other.MaxLimit;
    // Copy first: `other` may be this record.
    Primitives src = other.defencePrimitives;
    // Types missing from `other` keep their value here. Into an empty record, Bullet 0.2 followed
    // by Bullet 0.5 becomes a single entry of 0.5.
    for (const auto& p : src) SetValue(p.DamageType, p.DefenceMultiplier);
}

void Defence::Add(const Defence& other) {
    // The limits grow before the sums are stored: with both maxima at 1, 0.7 + 0.6 is kept as 1.3
    // under the new maximum of 2.
    MinLimit += other.MinLimit;
    MaxLimit += other.MaxLimit;
    Primitives src = other.defencePrimitives;
    for (const auto& p : src) SetValue(p.DamageType, GetValue(p.DamageType) + p.DefenceMultiplier);
}

void Defence::Sub(const Defence& other) {
    MinLimit += other.MinLimit;
    MaxLimit += other.MaxLimit;
    Primitives src = other.defencePrimitives;
    for (const auto& p : src) SetValue(p.DamageType, GetValue(p.DamageType) - p.DefenceMultiplier);
}

Defence operator+(const Defence& a, const Defence& b) {
    Defence r;
    r.Set(a);
    r.Add(b);
    return r;
}

Defence operator-(const Defence& a, const Defence& b) {
    Defence r;
    r.Set(a);
    r.Sub(b);
    return r;
}

Defence operator*(const Defence& a, float k) {
    Defence r;
    r.Set(a);
    Defence::Primitives src = r.defencePrimitives;
    // The limits are not scaled, so 0.6 times 2 under a maximum of 1 stays at 1.
    for (const auto& p : src) r.SetValue(p.DamageType, r.GetValue(p.DamageType) * k);
    return r;
}
