#pragma once
// Lenient JSON reader: accepts the compact text the printer writes and more (comments, missing or
// trailing commas, Infinity and NaN). Works with an explicit stack, so nesting costs heap, not
// call depth; nesting beyond kMaxDepth fails like any other malformed text.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/Exception.h"
#include "platform/core/JsonValue.h"

namespace platform::json {

// Raised with "Error while parsing: <what>; context = <text around the failure>".
class ParseError : public Exception {
public:
    using Exception::Exception;
};

// Road graphs nest three levels per linked point (point, links, link), so real data runs deep.
constexpr uint32_t kMaxDepth = 100000;

// Equal texts, for the short keys of objects: a few word compares in place of a call to memcmp.
inline bool SameKeyText(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        if (n > 16) return std::memcmp(p, q, n) == 0;
        uint64_t x, y, z, w;  // the first and the last eight bytes, overlapping when fewer than 16
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        std::memcpy(&z, p + n - 8, 8);
        std::memcpy(&w, q + n - 8, 8);
        return ((x ^ y) | (z ^ w)) == 0;
    }
    if (n >= 4) {
        uint32_t x, y, z, w;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        std::memcpy(&z, p + n - 4, 4);
        std::memcpy(&w, q + n - 4, 4);
        return ((x ^ y) | (z ^ w)) == 0;
    }
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// The document keeps its own copy of the text. Text after the first complete value is ignored.
Document Parse(std::string_view text);
// The same into `doc`, which is cleared first and keeps its memory for the new tree.
void ParseInto(Document& doc, std::string_view text);
// The same without the copy: the tree's strings and keys refer to `text`, which must stay as it
// is for as long as the tree is used (a tree read and dropped while the caller holds the text).
void ParseReferring(Document& doc, std::string_view text);

}  // namespace platform::json
