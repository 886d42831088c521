#pragma once
// Lenient JSON reader: accepts the compact text the printer writes and more (comments, missing or
// trailing commas, Infinity and NaN). Works with an explicit stack, so nesting costs heap, not
// call depth; nesting beyond kMaxDepth fails like any other malformed text.
#include <cstdint>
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

// The document keeps its own copy of the text. Text after the first complete value is ignored.
Document Parse(std::string_view text);
// The same into `doc`, which is cleared first and keeps its memory for the new tree.
void ParseInto(Document& doc, std::string_view text);

}  // namespace platform::json
