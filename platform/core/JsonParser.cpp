#include "platform/core/JsonParser.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/Utf8.h"

namespace platform::json {

namespace {

// Character classes by table: one load per character in the loops that scan text.
enum : uint8_t { kSpace = 1, kEndsNumber = 2 };
struct ClassTable {
    uint8_t v[256];
    constexpr ClassTable() : v{} {
        for (char c : {' ', '\n', '\r', '\t', '\v', '\f'}) v[static_cast<unsigned char>(c)] = kSpace | kEndsNumber;
        for (char c : {',', ']', '}'}) v[static_cast<unsigned char>(c)] = kEndsNumber;
    }
};
constexpr ClassTable kClass;

bool IsSpace(char c) { return (kClass.v[static_cast<unsigned char>(c)] & kSpace) != 0; }

// A number token runs to the next white space, comma or closing bracket.
bool EndsNumber(char c) { return (kClass.v[static_cast<unsigned char>(c)] & kEndsNumber) != 0; }

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'I' || c == 'N'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 character at p (surrogates excluded), 0 when ill-formed.
size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
    unsigned c = p[0];
    auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return p + i < end && p[i] >= lo && p[i] <= hi; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Bytes that end the plain run of a string: the closing quote, an escape, a non-ASCII byte.
struct StopTable {
    bool v[256];
    constexpr StopTable() : v{} {
        for (int i = 0x80; i < 256; ++i) v[i] = true;
        v[static_cast<unsigned char>('"')] = true;
        v[static_cast<unsigned char>('\\')] = true;
    }
};
constexpr StopTable kStop;

// The first byte at or after p that ends a plain run (see kStop), or end. Sixteen bytes at a
// time where they are there to read: keys and short strings then end in one predictable step.
const char* SkipPlain(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes from 0x80 up have their top bit set already; the compares set it for the rest.
        __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)), x);
        if (int mask = _mm_movemask_epi8(stop)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && !kStop.v[static_cast<unsigned char>(*p)]) ++p;
    return p;
}


bool ParseInt64(std::string_view t, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    if (i == t.size()) return false;
    uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        unsigned d = static_cast<unsigned char>(t[i]) - '0';
        if (d > 9) return false;
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// Decimal exponent of the leading digit of a well-formed number token, for telling an overflow
// from an underflow.
long LeadingExponent(std::string_view t) {
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    long intDigits = 0, fracZeros = 0;
    bool seenNonZero = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (t[i] != '0') seenNonZero = true;
        if (seenNonZero) ++intDigits;
    }
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            if (!seenNonZero && t[i] == '0') ++fracZeros;
            else seenNonZero = true;
        }
    }
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            if (exponent < 1000000) exponent = exponent * 10 + (t[i] - '0');
        if (neg) exponent = -exponent;
    }
    return (intDigits > 0 ? intDigits - 1 : -(fracZeros + 1)) + exponent;
}

// Decimals of at most 15 digits with a small exponent are exact as (digits) * or / 10^k, both
// operands exact doubles, so one correctly rounded operation gives the nearest double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsDigit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned('0') <= 9; }

bool FastDouble(std::string_view t, double& out) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    uint64_t digits = 0;
    int count = 0, scale = 0;
    bool any = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, any = true) {
        if (digits == 0 && t[i] == '0') continue;
        if (++count > 15) return false;
        digits = digits * 10 + static_cast<uint64_t>(t[i] - '0');
    }
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, any = true) {
            --scale;
            if (digits == 0 && t[i] == '0') continue;
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<uint64_t>(t[i] - '0');
        }
    }
    if (!any) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) negExp = t[i++] == '-';
        if (i == t.size()) return false;
        int e = 0;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            if (e > 1000) return false;
            e = e * 10 + (t[i] - '0');
        }
        scale += negExp ? -e : e;
    }
    if (i != t.size()) return false;
    double v = static_cast<double>(digits);
    if (digits == 0) v = 0;
    else if (scale >= 0 && scale <= 22) v *= kPow10[scale];
    else if (scale < 0 && scale >= -22) v /= kPow10[-scale];
    else return false;
    out = negative ? -v : v;
    return true;
}

bool ParseDouble(std::string_view t, double& out) {
    if (FastDouble(t, out)) return true;
    if (t == "Infinity") { out = std::numeric_limits<double>::infinity(); return true; }
    if (t == "-Infinity") { out = -std::numeric_limits<double>::infinity(); return true; }
    if (t == "NaN") { out = std::numeric_limits<double>::quiet_NaN(); return true; }
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    std::string_view body = t;
    if (body.size() > 1 && body[0] == '+' && (body[1] == '.' || (body[1] >= '0' && body[1] <= '9')))
        body.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (ptr != body.data() + body.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        bool negative = body[0] == '-';
        if (LeadingExponent(body) <= 0) {
            out = negative ? -0.0 : 0.0;
            return true;
        }
        // The largest double printed with 15 digits rounds up past it: read that back as the
        // largest double; anything larger is too large.
        long double wide = 0;
        auto [wptr, wec] = std::from_chars(body.data(), body.data() + body.size(), wide, std::chars_format::general);
        long double limit = static_cast<long double>(std::numeric_limits<double>::max()) * (1.0L + 1e-14L);
        if (wec != std::errc() || wptr != body.data() + body.size() || std::fabs(wide) > limit) return false;
        out = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        return true;
    }
    if (ec != std::errc()) return false;
    out = v;
    return true;
}

}  // namespace

class Parser {
public:
    // The tree refers to `text` itself when it is borrowed, otherwise to the document's copy.
    Parser(Document& doc, std::string_view text, bool borrowed) : doc_(doc) {
        if (borrowed) {
            begin_ = p_ = text.data();
        } else {
            char* copy = static_cast<char*>(doc.arena().Allocate(text.size() + 1, 1));
            std::memcpy(copy, text.data(), text.size());
            copy[text.size()] = '\0';
            begin_ = p_ = copy;
        }
        end_ = begin_ + text.size();
        frames_.clear();
        values_.clear();
        members_.clear();
        keySets_.clear();
    }
    ~Parser() {
        // A huge document's stacks are not kept for the small ones that follow.
        constexpr size_t kKeep = size_t(4) << 20;
        if (values_.capacity() * sizeof(Value) > kKeep) std::vector<Value>().swap(values_);
        if (members_.capacity() * sizeof(Member) > kKeep) std::vector<Member>().swap(members_);
        if (frames_.capacity() * sizeof(Frame) > kKeep) std::vector<Frame>().swap(frames_);
        keySets_.clear();
    }

    Value Run();

private:
    struct Frame {
        const char* key;   // key of the member whose value is being read
        uint32_t keySize;
        uint32_t start;    // first entry of this container on the value or member stack
        bool object;
    };
    // Stacks kept per thread between documents, so that parsing again grows nothing.
    struct Scratch {
        std::vector<Frame> frames;
        std::vector<Value> values;
        std::vector<Member> members;
        // Key sets of the open objects too large for a linear search, by nesting depth.
        std::vector<std::pair<size_t, std::unordered_set<std::string_view>>> keySets;
    };
    static Scratch& ThreadScratch() {
        thread_local Scratch scratch;
        return scratch;
    }

    [[noreturn]] void Fail(const std::string& what, const char* at = nullptr);
    // Compact text has no space between tokens: the common case returns at once.
    void SkipSpace() {
        if (p_ < end_ && !IsSpace(*p_) && *p_ != '/') return;
        SkipSpaceAndComments();
    }
    void SkipSpaceAndComments();
    bool AtEnd() const { return p_ >= end_; }
    void Open(bool object);
    Value CloseArray();
    Value CloseObject();
    void ReadKey();
    std::string_view ReadString();
    // A plain string (no escape, no byte from 0x80 up) read in place; any other by ReadString.
    std::string_view ReadText() {
        const char* stop = p_ < end_ && *p_ == '"' ? SkipPlain(p_ + 1, end_) : end_;
        if (stop < end_ && *stop == '"') {
            std::string_view text(p_ + 1, static_cast<size_t>(stop - p_ - 1));
            p_ = stop + 1;
            return text;
        }
        return ReadString();
    }
    Value ReadScalar();
    Value ReadNumber();
    bool ReadPlainNumber(Value& out);
    void ReadWord(const char* word);

    Document& doc_;
    const char* begin_;
    const char* p_;
    const char* end_;
    Scratch& stacks_ = ThreadScratch();
    std::vector<Frame>& frames_ = stacks_.frames;
    std::vector<Value>& values_ = stacks_.values;
    std::vector<Member>& members_ = stacks_.members;
    std::vector<std::pair<size_t, std::unordered_set<std::string_view>>>& keySets_ = stacks_.keySets;
    std::string scratch_;
};

void Parser::Fail(const std::string& what, const char* at) {
    size_t pos = static_cast<size_t>((at ? at : p_) - begin_);
    size_t size = static_cast<size_t>(end_ - begin_);
    if (pos > size) pos = size;
    size_t start = pos > 20 ? pos - 20 : 0;
    size_t stop = std::min(size, start + 50);
    // Keep the context whole UTF-8 characters.
    auto continuation = [&](size_t i) { return i < size && (static_cast<unsigned char>(begin_[i]) & 0xC0) == 0x80; };
    while (start < stop && continuation(start)) ++start;
    while (stop > start && continuation(stop)) --stop;
    throw ParseError("Error while parsing: " + what + "; context = <" + std::string(begin_ + start, stop - start) + ">");
}

void Parser::SkipSpaceAndComments() {
    for (;;) {
        while (p_ < end_ && IsSpace(*p_)) ++p_;
        if (p_ + 1 < end_ && p_[0] == '/') {
            if (p_[1] == '/') {
                p_ += 2;
                while (p_ < end_ && *p_ != '\n') ++p_;
                continue;
            }
            if (p_[1] == '*') {
                const char* close = nullptr;
                for (const char* q = p_ + 2; q + 1 < end_; ++q)
                    if (q[0] == '*' && q[1] == '/') { close = q; break; }
                p_ = close ? close + 2 : end_;
                continue;
            }
        }
        return;
    }
}

void Parser::Open(bool object) {
    if (frames_.size() >= kMaxDepth) Fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    ++p_;
    frames_.push_back(Frame{nullptr, 0, static_cast<uint32_t>(object ? members_.size() : values_.size()), object});
    if (frames_.size() > doc_.maxDepth_) doc_.maxDepth_ = static_cast<uint32_t>(frames_.size());
}

Value Parser::CloseArray() {
    ++p_;
    Frame& f = frames_.back();
    uint32_t n = static_cast<uint32_t>(values_.size() - f.start);
    Value v = doc_.Array(n);
    if (n) std::memcpy(static_cast<void*>(v.u_.a), values_.data() + f.start, sizeof(Value) * n);
    v.n_ = n;
    values_.resize(f.start);
    frames_.pop_back();
    return v;
}

Value Parser::CloseObject() {
    ++p_;
    Frame& f = frames_.back();
    uint32_t n = static_cast<uint32_t>(members_.size() - f.start);
    Value v = doc_.Object(n);
    if (n) std::memcpy(static_cast<void*>(v.u_.o), members_.data() + f.start, sizeof(Member) * n);
    v.n_ = n;
    members_.resize(f.start);
    if (!keySets_.empty() && keySets_.back().first == frames_.size()) keySets_.pop_back();
    frames_.pop_back();
    return v;
}

// Reads `"key" :` and leaves the cursor on the member's value.
void Parser::ReadKey() {
    const char* at = p_;
    std::string_view key = ReadText();
    Frame& f = frames_.back();
    size_t count = members_.size() - f.start;
    bool repeated = false;
    if (!keySets_.empty() && keySets_.back().first == frames_.size()) {
        repeated = !keySets_.back().second.insert(key).second;
    } else {
        for (const Member *m = members_.data() + f.start, *end = members_.data() + members_.size(); m != end; ++m)
            if (m->keySize == key.size() && SameKeyText(m->Key(), key)) {
                repeated = true;
                break;
            }
        if (!repeated && count >= 16) {
            auto& keys = keySets_.emplace_back(frames_.size(), std::unordered_set<std::string_view>()).second;
            for (size_t i = f.start; i < members_.size(); ++i) keys.insert(members_[i].Key());
            keys.insert(key);
        }
    }
    if (repeated) Fail("Repeated key \"" + std::string(key) + "\" in object", at);
    f.key = key.data();
    f.keySize = static_cast<uint32_t>(key.size());
    SkipSpace();
    if (AtEnd()) Fail("Unexpected end of input when parsing an object");
    if (*p_ != ':') Fail("Expected : after key \"" + std::string(key) + "\"");
    ++p_;
    SkipSpace();
    if (AtEnd()) Fail("Unexpected end of input");
}

// Text is decoded into 16-bit units as stored text expects: an ill-formed UTF-8
// sequence becomes U+FFFD, so keys that differ only in broken bytes are the same key.
std::string_view Parser::ReadString() {
    if (AtEnd() || *p_ != '"') Fail("Expected initial \" when parsing a string");
    const char* start = ++p_;
    const unsigned char* end = reinterpret_cast<const unsigned char*>(end_);
    // Plain text refers to the document's copy of the input; escapes and repairs need a new string.
    for (;;) {
        p_ = SkipPlain(p_, end_);
        if (p_ >= end_) Fail("Unexpected end of input when reading a string");
        if (*p_ == '"') return {start, static_cast<size_t>(p_++ - start)};
        if (*p_ == '\\') break;
        size_t n = Utf8Length(reinterpret_cast<const unsigned char*>(p_), end);
        if (n == 0) break;
        p_ += n;
    }
    scratch_.assign(start, p_);
    while (p_ < end_ && *p_ != '"') {
        unsigned char b = static_cast<unsigned char>(*p_);
        if (!kStop.v[b]) {
            const char* run = p_;
            p_ = SkipPlain(p_, end_);
            scratch_.append(run, p_);
            continue;
        }
        if (b >= 0x80) {
            size_t n = Utf8Length(reinterpret_cast<const unsigned char*>(p_), end);
            if (n) {
                scratch_.append(p_, n);
                p_ += n;
            } else {
                scratch_.append("\xEF\xBF\xBD");
                ++p_;
            }
            continue;
        }
        const char* escape = p_++;
        if (AtEnd()) Fail("Unexpected end of input after \\", escape);
        char c = *p_++;
        switch (c) {
        case '\\': scratch_.push_back('\\'); break;
        case '/': scratch_.push_back('/'); break;
        case '"': scratch_.push_back('"'); break;
        case 'a': scratch_.push_back('\a'); break;
        case 'b': scratch_.push_back('\b'); break;
        case 'f': scratch_.push_back('\f'); break;
        case 'n': scratch_.push_back('\n'); break;
        case 'r': scratch_.push_back('\r'); break;
        case 't': scratch_.push_back('\t'); break;
        case '0': scratch_.push_back('\0'); break;
        case 'u': {
            if (end_ - p_ < 4) Fail("No closing \" when parsing a string", escape);
            uint32_t unit = 0;
            for (int i = 0; i < 4; ++i) {
                int d = HexDigit(p_[i]);
                if (d < 0) Fail("invalid escape sequence \\u" + std::string(p_, 4), escape);
                unit = unit * 16 + static_cast<uint32_t>(d);
            }
            p_ += 4;
            // A high surrogate directly followed by an escaped low one is one character.
            if (unit >= 0xD800 && unit < 0xDC00 && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                uint32_t low = 0;
                bool hex = true;
                for (int i = 0; i < 4 && hex; ++i) {
                    int d = HexDigit(p_[2 + i]);
                    hex = d >= 0;
                    low = low * 16 + static_cast<uint32_t>(d);
                }
                if (hex && low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    p_ += 6;
                }
            }
            AppendUtf8(scratch_, unit);
            break;
        }
        default:
            Fail(std::string("Invalid escape sequence \\") + c, escape);
        }
    }
    if (AtEnd()) Fail("Unexpected end of input when reading a string");
    ++p_;
    return doc_.CopyString(scratch_);
}

void Parser::ReadWord(const char* word) {
    for (const char* w = word; *w; ++w, ++p_) {
        if (AtEnd()) Fail(std::string("Unexpected end of content when parsing ") + word);
        if (*p_ != *w) Fail(std::string("Expected ") + word);
    }
}

// The usual forms, -?digits and -?digits.digits with at most fifteen significant digits, in
// one pass, read exactly as the general path reads them; false for anything else.
bool Parser::ReadPlainNumber(Value& out) {
    const char* q = p_;
    bool negative = q < end_ && *q == '-';
    if (negative) ++q;
    uint64_t digits = 0;
    int count = 0, scale = 0;
    bool any = false, fraction = false;
    for (; q < end_ && IsDigit(*q); ++q) {
        any = true;
        if (digits == 0 && *q == '0') continue;
        if (++count > 15) return false;
        digits = digits * 10 + static_cast<uint64_t>(*q - '0');
    }
    if (q < end_ && *q == '.') {
        fraction = true;
        for (++q; q < end_ && IsDigit(*q); ++q) {
            any = true;
            --scale;
            if (digits == 0 && *q == '0') continue;
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<uint64_t>(*q - '0');
        }
    }
    if (!any || (q < end_ && !EndsNumber(*q))) return false;
    if (fraction) {
        double v = static_cast<double>(digits);
        if (digits == 0) v = 0;
        else if (scale < -22) return false;
        else if (scale < 0) v /= kPow10[-scale];
        out = Value::Double(negative ? -v : v);
    } else {
        out = Value::Int(negative ? static_cast<int64_t>(0 - digits) : static_cast<int64_t>(digits));
    }
    p_ = q;
    return true;
}

Value Parser::ReadNumber() {
    if (Value plain; ReadPlainNumber(plain)) return plain;
    const char* start = p_;
    bool fraction = false;
    while (p_ < end_ && !EndsNumber(*p_)) {
        char c = *p_++;
        fraction |= c == '.' || c == 'e' || c == 'E';
    }
    std::string_view token(start, static_cast<size_t>(p_ - start));
    // Only a token starting "I", "N" or "-I" can be one of the named values.
    bool named = !fraction && (start[0] == 'I' || start[0] == 'N' || (token.size() > 1 && start[1] == 'I')) &&
                 (token == "Infinity" || token == "-Infinity" || token == "NaN");
    if (fraction || named) {
        double d;
        if (!ParseDouble(token, d)) Fail("Bad double format with " + std::string(token), start);
        return Value::Double(d);
    }
    int64_t i;
    if (!ParseInt64(token, i)) Fail("Bad Int64 format with " + std::string(token), start);
    return Value::Int(i);
}

Value Parser::ReadScalar() {
    char c = *p_;
    switch (c) {
    case '"': return Value::StringRef(ReadText());
    case 't': ReadWord("true"); return Value::Bool(true);
    case 'f': ReadWord("false"); return Value::Bool(false);
    case 'n': ReadWord("null"); return Value();
    default:
        if (StartsNumber(c)) return ReadNumber();
        Fail(std::string("unable to parse; invalid token \"") + c + "\"");
    }
}

Value Parser::Run() {
    if (begin_ == end_) Fail("No input");
    SkipSpace();
    if (AtEnd()) Fail("Unexpected end of input");
    for (;;) {
        // The cursor is on the first character of a value.
        Value v;
        if (*p_ == '{') {
            Open(true);
            SkipSpace();
            if (AtEnd()) Fail("Unexpected end of input when parsing an object");
            if (*p_ != '}') {
                ReadKey();
                continue;
            }
            v = CloseObject();
        } else if (*p_ == '[') {
            Open(false);
            SkipSpace();
            if (AtEnd()) Fail("Unexpected end of input when parsing an array");
            if (*p_ != ']') continue;
            v = CloseArray();
        } else {
            v = ReadScalar();
        }
        // Hand the finished value to its container, closing every container that ends here.
        for (;;) {
            if (frames_.empty()) return v;
            Frame& f = frames_.back();
            if (f.object) {
                // Stored field by field, the value as its whole 16 bytes: a member built on the
                // stack, or a value copied member by member, is copied back with loads that
                // straddle the stores just made, and each such load stalls.
                Member& m = members_.emplace_back();
                m.key = f.key;
                m.keySize = f.keySize;
                std::memcpy(static_cast<void*>(&m.value), &v, sizeof(Value));
                SkipSpace();
                if (!AtEnd() && *p_ == ',') { ++p_; SkipSpace(); }
                if (AtEnd()) Fail("No closing } for object");
                if (*p_ == '}') { v = CloseObject(); continue; }
                ReadKey();
            } else {
                std::memcpy(static_cast<void*>(&values_.emplace_back()), &v, sizeof(Value));
                SkipSpace();
                if (!AtEnd() && *p_ == ',') { ++p_; SkipSpace(); }
                if (AtEnd()) Fail("No closing ] for array");
                if (*p_ == ']') { v = CloseArray(); continue; }
            }
            break;
        }
    }
}

namespace {
void ParseText(Document& doc, std::string_view text, bool borrowed) {
    doc.Clear();
    if (text.size() >= 0xFFFFFFFFu) throw ParseError("Error while parsing: text of 4 GB or more; context = <>");
    Parser parser(doc, text, borrowed);
    doc.Root() = parser.Run();
}
}  // namespace

void ParseInto(Document& doc, std::string_view text) { ParseText(doc, text, false); }

void ParseReferring(Document& doc, std::string_view text) { ParseText(doc, text, true); }

Document Parse(std::string_view text) {
    Document doc;
    ParseInto(doc, text);
    return doc;
}

}  // namespace platform::json
