#include "platform/core/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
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

void AppendUnit(std::string& out, uint32_t unit) {
    char b[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
    out.append(b, 6);
}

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

void AppendInt(std::string& out, int64_t v) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, r.ptr);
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

}  // namespace

size_t FormatDouble(double value, char* buffer) {
    char* out = buffer;
    if (std::isnan(value)) return std::strlen(std::strcpy(buffer, "NaN"));
    if (std::isinf(value)) return std::strlen(std::strcpy(buffer, value > 0 ? "Infinity" : "-Infinity"));
    if (value == 0) return std::strlen(std::strcpy(buffer, "0.0"));

    char tmp[40];
    Decimal d;
    auto r = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific);
    ReadScientific(tmp, r.ptr, d);
    if (d.count > 15) {
        // The shortest form needs more than 15 digits: round the exact value to 15.
        r = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::scientific, 14);
        ReadScientific(tmp, r.ptr, d);
    }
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

std::string FormatDouble(double value) {
    char b[40];
    return std::string(b, FormatDouble(value, b));
}

double FloatToStoredDouble(float value) {
    if (!std::isfinite(value) || std::fabs(value) == std::numeric_limits<float>::max()) return value;
    if (value == 0) return 0.0;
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

void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char* run = p;
        while (p < end && kClass.v[*p] == 0) ++p;
        if (p > run) out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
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
            out.push_back('\\');
            out.push_back(e);
            ++p;
            continue;
        }
        size_t length;
        uint32_t cp = DecodeUtf8(p, end, length);
        p += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10));
            AppendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
    out.push_back('"');
}

void PrintTo(const Value& value, std::string& out) {
    struct Frame {
        const Value* container;
        uint32_t next;
    };
    std::vector<Frame> stack;
    const Value* v = &value;
    char number[40];
    for (;;) {
        // Print v; containers are opened and their entries visited from the stack.
        switch (v->kind()) {
        case Kind::Null: out.append("null", 4); break;
        case Kind::Bool: v->AsBool() ? out.append("true", 4) : out.append("false", 5); break;
        case Kind::Int: AppendInt(out, v->AsInt()); break;
        case Kind::Double: out.append(number, FormatDouble(v->AsDouble(), number)); break;
        case Kind::String: AppendQuoted(out, v->AsString()); break;
        case Kind::Array:
            out.push_back('[');
            stack.push_back({v, 0});
            break;
        case Kind::Object:
            out.push_back('{');
            stack.push_back({v, 0});
            break;
        }
        v = nullptr;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == f.container->Size()) {
                out.push_back(f.container->IsArray() ? ']' : '}');
                stack.pop_back();
                continue;
            }
            if (f.next > 0) out.push_back(',');
            if (f.container->IsArray()) {
                v = &f.container->Items()[f.next++];
            } else {
                const Member& m = f.container->Members()[f.next++];
                AppendQuoted(out, m.Key());
                out.push_back(':');
                v = &m.value;
            }
            break;
        }
        if (!v) return;
    }
}

std::string Print(const Value& value) {
    std::string out;
    PrintTo(value, out);
    return out;
}

}  // namespace platform::json
