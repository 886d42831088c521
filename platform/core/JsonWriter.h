#pragma once
// Compact JSON printing: no white space, numbers in the general format with 15 significant
// digits, strings escaped to ASCII. Keys are escaped like strings (a key holding a quote or a
// backslash would otherwise break the text); a key that needs no escape prints as it is.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
// Writes a float as the printer writes its stored double.
size_t FormatFloat(float value, char* buffer);

// Appends the string in double quotes with the printer's escapes.
void AppendQuoted(std::string& out, std::string_view text);

// Text printed as one goes, into a buffer the caller keeps (so printing again allocates nothing).
class TextSink {
public:
    explicit TextSink(std::vector<char>& buffer) : buffer_(buffer) {}
    // Room for `extra` more characters at the returned position.
    char* Room(size_t extra) {
        if (size_ + extra > buffer_.size()) Grow(extra);
        return buffer_.data() + size_;
    }
    void Advance(char* end) { size_ = static_cast<size_t>(end - buffer_.data()); }
    void Put(char c) { *Room(1) = c, ++size_; }
    void Put(const char* s, size_t n) {
        std::memcpy(Room(n), s, n);
        size_ += n;
    }
    void Put(std::string_view s) { Put(s.data(), s.size()); }
    // Forgets what was printed after the first `size` characters.
    void Truncate(size_t size) { size_ = size; }
    char* data() { return buffer_.data(); }
    const char* data() const { return buffer_.data(); }
    size_t size() const { return size_; }

private:
    [[gnu::noinline]] void Grow(size_t extra);
    std::vector<char>& buffer_;
    size_t size_ = 0;
};

// The string in double quotes with the printer's escapes.
void Quote(TextSink& out, std::string_view text);
// The whole value as Print writes it.
void PrintValue(const Value& value, TextSink& out);

}  // namespace platform::json
