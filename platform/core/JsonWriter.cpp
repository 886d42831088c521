#include "platform/core/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace platform::json {

namespace {

// 0: copied; 1: needs an escape of its own; 2: start of a multi-byte character.
constexpr unsigned char Class(unsigned c) {
    if (c >= 0x80) return 2;
    return (c == '"' || c == '\\' || c == 0 || c == 7 || c == 8 || c == 9 || c == 10 || c == 12 || c == 13) ? 1 : 0;
}

struct ClassTable {
    unsigned char v[256];
    constexpr ClassTable() : v{} {
        for (unsigned i = 0; i < 256; ++i) v[i] = Class(i);
    }
};
constexpr ClassTable kClass;

const char kHex[] = "0123456789abcdef";

// Decodes one UTF-8 character (surrogates in their three-byte form included); an invalid
// sequence reads as one byte of U+FFFD.
uint32_t DecodeUtf8(const unsigned char* p, const unsigned char* end, size_t& length) {
    unsigned c = p[0];
    auto cont = [&](size_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    length = 1;
    if (c >= 0xC2 && c <= 0xDF && cont(1)) {
        length = 2;
        return ((c & 0x1F) << 6) | (p[1] & 0x3F);
    }
    if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
        uint32_t cp = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        if (cp >= 0x800) {
            length = 3;
            return cp;
        }
    }
    if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        uint32_t cp = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            length = 4;
            return cp;
        }
    }
    return 0xFFFD;
}

struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

// Reads the output of to_chars in scientific form: [-]d[.ddd]e(+|-)xx.
void ReadScientific(const char* s, const char* end, Decimal& d) {
    d.count = 0;
    d.negative = *s == '-';
    if (d.negative) ++s;
    for (; s < end && *s != 'e'; ++s)
        if (*s != '.') d.digits[d.count++] = *s;
    ++s;
    bool neg = *s == '-';
    int e = 0;
    for (++s; s < end; ++s) e = e * 10 + (*s - '0');
    d.exponent = neg ? -e : e;
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
}

// The 15 significant digits of a in [1e-5, 1e15), correctly rounded (half to even), by exact
// integer arithmetic: a = m * 2^e, so a * 10^j = (m * 10^j) * 2^e fits 128 bits for j <= 19.
bool FifteenDigits(double a, Decimal& d) {
    static constexpr uint64_t kPow10[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};
    if (!(a >= 1e-5 && a < 1e15)) return false;
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1022;  // a = (m / 2^53) * 2^e2
    uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    int shift = 53 - e2;  // a = m / 2^shift, shift in [3, 69]
    // floor(log10(a)) from the binary exponent, off by at most one; the loop corrects it.
    int q = static_cast<int>(std::floor((e2 - 1) * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
        int j = 14 - q;
        if (j < 0 || j > 19) return false;
        unsigned __int128 p = static_cast<unsigned __int128>(m) * kPow10[j];
        auto n = static_cast<uint64_t>(p >> shift);
        if (n >= kPow10[15]) {
            ++q;
            continue;
        }
        if (n < kPow10[14]) {
            --q;
            continue;
        }
        unsigned __int128 rest = p & ((static_cast<unsigned __int128>(1) << shift) - 1);
        unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (n & 1))) ++n;
        if (n == kPow10[15]) {
            n = kPow10[14];
            ++q;
        }
        // Most values stored from floats carry seven digits or fewer: print only those.
        if (n % 100000000 == 0) {
            uint64_t head = n / 100000000;
            std::to_chars(d.digits, d.digits + 7, head);
            d.count = 7;
        } else {
            std::to_chars(d.digits, d.digits + 15, n);
            d.count = 15;
        }
        while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
        d.exponent = q;
        return true;
    }
    return false;
}

// The decimal laid out in the general format.
size_t LayOut(const Decimal& d, char* buffer) {
    char* out = buffer;
    if (d.negative) *out++ = '-';
    int e = d.exponent;
    bool point = false;
    if (e > -5 && e < 15) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i) *out++ = i < d.count ? d.digits[i] : '0';
            if (d.count > e + 1) {
                *out++ = '.';
                point = true;
                for (int i = e + 1; i < d.count; ++i) *out++ = d.digits[i];
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            point = true;
            for (int i = 0; i < -e - 1; ++i) *out++ = '0';
            for (int i = 0; i < d.count; ++i) *out++ = d.digits[i];
        }
        if (!point) {
            *out++ = '.';
            *out++ = '0';
        }
    } else {
        *out++ = d.digits[0];
        if (d.count > 1) {
            *out++ = '.';
            for (int i = 1; i < d.count; ++i) *out++ = d.digits[i];
        }
        *out++ = 'E';
        *out++ = e < 0 ? '-' : '+';
        int a = e < 0 ? -e : e;
        if (a >= 100) *out++ = static_cast<char>('0' + a / 100);
        *out++ = static_cast<char>('0' + a / 10 % 10);
        *out++ = static_cast<char>('0' + a % 10);
    }
    *out = '\0';
    return static_cast<size_t>(out - buffer);
}

}  // namespace

size_t FormatDouble(double value, char* buffer) {
    if (std::isnan(value)) return std::strlen(std::strcpy(buffer, "NaN"));
    if (std::isinf(value)) return std::strlen(std::strcpy(buffer, value > 0 ? "Infinity" : "-Infinity"));
    if (value == 0) return std::strlen(std::strcpy(buffer, "0.0"));

    Decimal d;
    if (FifteenDigits(std::fabs(value), d)) {
        d.negative = value < 0;
    } else {
        char tmp[40];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific, 14);
        ReadScientific(tmp, r.ptr, d);
    }
    return LayOut(d, buffer);
}

std::string FormatDouble(double value) {
    char b[40];
    return std::string(b, FormatDouble(value, b));
}

namespace {

constexpr double kExact10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The float's 7-digit decimal n * 10^e (|value| rounded half to even, as the text conversion
// does; n is 10^7 after rounding up) by exact integer arithmetic. False outside |e| <= 22 (and
// for zero, subnormals, infinities and NaN).
bool FloatDecimalExactly(float value, uint64_t& n, int& exponent) {
    using U128 = unsigned __int128;
    static const auto kPow10 = [] {
        std::array<U128, 23> p{};
        p[0] = 1;
        for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    int biased = static_cast<int>((bits >> 23) & 0xFF);
    if (biased == 0 || biased == 0xFF) return false;
    uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    int k = biased - 150;  // |value| = m * 2^k
    // floor(log10 |value|) from the binary exponent, off by at most one; the loop corrects it.
    int q = static_cast<int>(std::floor((k + 23) * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
        int e = q - 6;  // |value| ~ n * 10^e with 10^6 <= n < 10^7
        if (e < -22 || e > 22) return false;
        U128 whole;
        bool up;
        if (e <= 0) {
            U128 p = static_cast<U128>(m) * kPow10[static_cast<size_t>(-e)];
            if (k >= 0) {
                whole = p << k;
                up = false;
            } else {
                int shift = -k;
                if (shift >= 127) return false;
                whole = p >> shift;
                U128 rest = p & ((static_cast<U128>(1) << shift) - 1), half = static_cast<U128>(1) << (shift - 1);
                up = rest > half || (rest == half && (whole & 1));
            }
        } else {
            if (k < 0) return false;
            U128 v = static_cast<U128>(m) << k, d = kPow10[static_cast<size_t>(e)];
            whole = v / d;
            U128 rest = v % d;
            up = rest * 2 > d || (rest * 2 == d && (whole & 1));
        }
        if (whole >= 10000000) {
            ++q;
            continue;
        }
        if (whole < 1000000) {
            --q;
            continue;
        }
        n = static_cast<uint64_t>(whole) + (up ? 1 : 0);
        exponent = e;
        return true;
    }
    return false;
}

// The same by one double multiplication: |value| * 10^j is within 2^-53 of its exact value, so
// it rounds to the same 7 digits unless it lies next to a tie, which the exact path decides.
bool FloatDecimalQuickly(float value, uint64_t& n, int& exponent) {
    double a = std::fabs(static_cast<double>(value));
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    int binary = static_cast<int>((bits >> 23) & 0xFF) - 127;  // floor(log2 |value|) for normal floats
    if (binary < -126) return false;
    // floor(log10 |value|) is this or one more; the loop corrects it.
    int j = 6 - ((binary * 1233) >> 12);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (j < -22 || j > 22) return false;
        double scaled = j >= 0 ? a * kExact10[j] : a / kExact10[-j];
        if (scaled < 1e6) {
            ++j;
            continue;
        }
        if (scaled >= 1e7) {
            --j;
            continue;
        }
        double whole = std::floor(scaled);
        double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) < 1e-8) return false;
        n = static_cast<uint64_t>(fraction > 0.5 ? whole + 1 : whole);
        exponent = -j;
        return true;
    }
    return false;
}

// Floats whose stored double is their 7-digit decimal n * 10^e with |e| <= 22.
bool FloatDecimal(float value, uint64_t& n, int& exponent) {
    if (!std::isfinite(value) || std::fabs(value) == std::numeric_limits<float>::max() || value == 0) return false;
    return FloatDecimalQuickly(value, n, exponent) || FloatDecimalExactly(value, n, exponent);
}

}  // namespace

double FloatToStoredDouble(float value) {
    if (!std::isfinite(value) || std::fabs(value) == std::numeric_limits<float>::max()) return value;
    if (value == 0) return 0.0;
    uint64_t n;
    int e;
    // n * 10^e or n / 10^-e: one correctly rounded operation on exact operands.
    if (FloatDecimal(value, n, e)) {
        double d = static_cast<double>(n);
        double r = e >= 0 ? d * kExact10[e] : d / kExact10[-e];
        return std::signbit(value) ? -r : r;
    }
    char tmp[64];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific, 6);
    Decimal d;
    ReadScientific(tmp, r.ptr, d);
    // The decimal conversion keeps at most 28 decimal places.
    if (d.exponent - 6 < -28) r = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::fixed, 28);
    double result = 0;
    std::from_chars(tmp, r.ptr, result);
    return result;
}

size_t FormatFloat(float value, char* buffer) {
    uint64_t n;
    int e;
    if (!FloatDecimal(value, n, e)) {
        // The largest magnitudes stand for "no limit" in stored data, so they are common.
        if (std::fabs(value) == std::numeric_limits<float>::max()) {
            static const std::string kLargest = FormatDouble(static_cast<double>(std::numeric_limits<float>::max()));
            char* out = buffer;
            if (value < 0) *out++ = '-';
            std::memcpy(out, kLargest.data(), kLargest.size() + 1);
            return static_cast<size_t>(out - buffer) + kLargest.size();
        }
        return FormatDouble(FloatToStoredDouble(value), buffer);
    }
    // The stored double lies within half a unit of its 17th digit of n * 10^e, so its 15 digits
    // are n's seven and zeros.
    if (n == 10000000) {
        n = 1000000;
        ++e;
    }
    Decimal d;
    d.negative = std::signbit(value);
    std::to_chars(d.digits, d.digits + 7, n);
    d.count = 7;
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    d.exponent = e + 6;
    return LayOut(d, buffer);
}

namespace {

char* WriteUnit(char* w, uint32_t unit) {
    *w++ = '\\';
    *w++ = 'u';
    *w++ = kHex[(unit >> 12) & 15];
    *w++ = kHex[(unit >> 8) & 15];
    *w++ = kHex[(unit >> 4) & 15];
    *w++ = kHex[unit & 15];
    return w;
}

}  // namespace

void Quote(TextSink& sink, std::string_view text) {
    // No character takes more than six output characters per input byte.
    char* w = sink.Room(text.size() * 6 + 2);
    *w++ = '"';
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char* run = p;
        while (p < end && kClass.v[*p] == 0) ++p;
        if (p > run) {
            std::memcpy(w, run, static_cast<size_t>(p - run));
            w += p - run;
        }
        if (p >= end) break;
        unsigned c = *p;
        if (kClass.v[c] == 1) {
            char e;
            switch (c) {
            case '"': e = '"'; break;
            case '\\': e = '\\'; break;
            case 0: e = '0'; break;
            case 7: e = 'a'; break;
            case 8: e = 'b'; break;
            case 9: e = 't'; break;
            case 10: e = 'n'; break;
            case 12: e = 'f'; break;
            default: e = 'r'; break;
            }
            *w++ = '\\';
            *w++ = e;
            ++p;
            continue;
        }
        size_t length;
        uint32_t cp = DecodeUtf8(p, end, length);
        p += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            w = WriteUnit(w, 0xD800 + (cp >> 10));
            w = WriteUnit(w, 0xDC00 + (cp & 0x3FF));
        } else {
            w = WriteUnit(w, cp);
        }
    }
    *w++ = '"';
    sink.Advance(w);
}

void TextSink::Grow(size_t extra) { buffer_.resize(std::max(buffer_.size() * 2, size_ + extra + 4096)); }

namespace {

struct PrintScratch {
    std::vector<char> buffer;
    struct Frame {
        const Value* container;
        uint32_t next;
    };
    std::vector<Frame> stack;
};

PrintScratch& ThreadPrintScratch() {
    thread_local PrintScratch scratch;
    return scratch;
}

void PrintInto(const Value& value, TextSink& out, std::vector<PrintScratch::Frame>& stack) {
    stack.clear();
    const Value* v = &value;
    for (;;) {
        // Print v; containers are opened and their entries visited from the stack.
        switch (v->kind()) {
        case Kind::Null: out.Put("null", 4); break;
        case Kind::Bool: v->AsBool() ? out.Put("true", 4) : out.Put("false", 5); break;
        case Kind::Int: {
            char* w = out.Room(24);
            out.Advance(std::to_chars(w, w + 24, v->AsInt()).ptr);
            break;
        }
        case Kind::Double: {
            char* w = out.Room(40);
            out.Advance(w + FormatDouble(v->AsDouble(), w));
            break;
        }
        case Kind::String: Quote(out, v->AsString()); break;
        case Kind::Array:
            out.Put('[');
            stack.push_back({v, 0});
            break;
        case Kind::Object:
            out.Put('{');
            stack.push_back({v, 0});
            break;
        }
        v = nullptr;
        while (!stack.empty()) {
            auto& f = stack.back();
            if (f.next == f.container->Size()) {
                out.Put(f.container->IsArray() ? ']' : '}');
                stack.pop_back();
                continue;
            }
            if (f.next > 0) out.Put(',');
            if (f.container->IsArray()) {
                v = &f.container->Items()[f.next++];
            } else {
                const Member& m = f.container->Members()[f.next++];
                Quote(out, m.Key());
                out.Put(':');
                v = &m.value;
            }
            break;
        }
        if (!v) return;
    }
}

// A huge document's buffers are not kept for the small ones that follow.
void Trim(PrintScratch& scratch) {
    constexpr size_t kKeep = size_t(8) << 20;
    if (scratch.buffer.size() > kKeep) std::vector<char>().swap(scratch.buffer);
    if (scratch.stack.capacity() * sizeof(PrintScratch::Frame) > kKeep) decltype(scratch.stack)().swap(scratch.stack);
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
    std::vector<char> buffer;
    TextSink sink(buffer);
    Quote(sink, text);
    out.append(sink.data(), sink.size());
}

void PrintValue(const Value& value, TextSink& out) {
    // Values printed inside other text have a stack of their own: the caller's may be in use.
    thread_local std::vector<PrintScratch::Frame> stack;
    PrintInto(value, out, stack);
}

void PrintTo(const Value& value, std::string& out) {
    PrintScratch& scratch = ThreadPrintScratch();
    TextSink sink(scratch.buffer);
    PrintInto(value, sink, scratch.stack);
    out.append(sink.data(), sink.size());
    Trim(scratch);
}

std::string Print(const Value& value) {
    PrintScratch& scratch = ThreadPrintScratch();
    TextSink sink(scratch.buffer);
    PrintInto(value, sink, scratch.stack);
    std::string out(sink.data(), sink.size());
    Trim(scratch);
    return out;
}

}  // namespace platform::json
