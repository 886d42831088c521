#pragma once
// Compact JSON printing: no white space, numbers in the general format with 15 significant
// digits, strings escaped to ASCII. Keys are escaped like strings (a key holding a quote or a
// backslash would otherwise break the text); a key that needs no escape prints as it is.
#include <string>
#include <string_view>

#include "platform/core/JsonValue.h"

namespace platform::json {

std::string Print(const Value& value);
void PrintTo(const Value& value, std::string& out);

// Writes a double as the printer does ("1.0", "0.1", "1E-05", "1E+15", "NaN", "-Infinity").
// `buffer` needs 32 characters; returns the length.
size_t FormatDouble(double value, char* buffer);
std::string FormatDouble(double value);

// A 32-bit float as it is stored: the nearest value of 7 significant digits (at most 28
// decimal places), except the largest finite magnitudes, infinities and NaN, which keep their
// exact value.
double FloatToStoredDouble(float value);

// Appends the string in double quotes with the printer's escapes.
void AppendQuoted(std::string& out, std::string_view text);

}  // namespace platform::json
