// Typed JSON form of dates, and the kinds of value the text names that the engine layer has no
// type for yet: those read and write through the "Unhandled primitive type" path.
#include <cstdio>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/Serializer.h"

namespace platform {

namespace {

// Round-trip form: "2024-05-01T10:20:30.0000000Z" for UTC, without the "Z" for local time.
std::string DateText(const DateTime& d) {
    char buffer[40];
    int64_t fraction = d.ticks % DateTime::TicksPerSecond;
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld%s", d.Year(), d.Month(), d.Day(), d.Hour(),
                  d.Minute(), d.Second(), static_cast<long long>(fraction), d.isUtc ? "Z" : "");
    return buffer;
}

bool Digits(std::string_view s, size_t at, size_t count, int& out) {
    if (at + count > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool ParseDate(std::string_view s, DateTime& out) {
    int year, month, day, hour, minute, second;
    if (!Digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, month) || s[7] != '-' ||
        !Digits(s, 8, 2, day) || s[10] != 'T' || !Digits(s, 11, 2, hour) || s[13] != ':' || !Digits(s, 14, 2, minute) ||
        s[16] != ':' || !Digits(s, 17, 2, second))
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return false;
    size_t at = 19;
    int64_t fraction = 0;
    if (at < s.size() && s[at] == '.') {
        int64_t scale = DateTime::TicksPerSecond;
        size_t digits = 0;
        for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++digits) {
            if (digits >= 7) return false;
            scale /= 10;
            fraction += (s[at] - '0') * scale;
        }
        if (digits == 0) return false;
    }
    bool utc = at < s.size() && s[at] == 'Z';
    if (utc) ++at;
    if (at != s.size()) return false;
    DateTime d = DateTime::FromParts(year, month, day, hour, minute, second, utc);
    if (d.Day() != day) return false;  // no such day in that month
    d.ticks += fraction;
    out = d;
    return true;
}

bool WriteDate(json::Writer& w, const TypeInfo&, const void* p, json::Value& out) {
    out = w.doc().String(DateText(*static_cast<const DateTime*>(p)));
    return true;
}

bool ReadDate(json::Reader& r, const TypeInfo& self, const json::Value& in, void* p) {
    if (!in.IsString() || !ParseDate(in.AsString(), *static_cast<DateTime*>(p))) {
        r.Error(self.FullName() + ": Bad data; expected a date but got " + json::Excerpt(in));
        return false;
    }
    return true;
}

// Stand-ins that give the kinds a name in the registry and no converter.
template <int N>
struct NoPlatformType {};

template <int N>
void Unhandled(const char* name) {
    TypeBuilder<NoPlatformType<N>>(name).Info().SetKind(TypeKind::Primitive);
}

}  // namespace

TypeInfo& DescribeType(TypeTag<DateTime>) {
    TypeInfo& t = TypeBuilder<DateTime>("System.DateTime").Info();
    t.SetKind(TypeKind::Primitive);
    t.write = &WriteDate;
    t.read = &ReadDate;
    return t;
}

void RegisterUnhandledValueKinds() {
    Unhandled<0>("System.DateTimeOffset");
    Unhandled<1>("System.TimeSpan");
    Unhandled<2>("System.Guid");
    Unhandled<3>("System.Decimal");
    Unhandled<4>("Platform.Gradient");
    Unhandled<5>("Platform.RectOffset");
    Unhandled<6>("System.WeakReference");
}

}  // namespace platform
