#pragma once
// The sector grid's development view draws through these two calls only, so the drawing back end
// can change without touching the grid.
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace sector_debug {

void Line(const platform::Vector3& from, const platform::Vector3& to, const platform::Color& color);
// An axis-aligned wire box.
void Box(const platform::Vector3& center, const platform::Vector3& size, const platform::Color& color);

}  // namespace sector_debug
