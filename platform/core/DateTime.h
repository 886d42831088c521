#pragma once
// Wall-clock dates in 100-nanosecond ticks, with the file-time scale (since 1601-01-01 UTC) the game
// stores cooldowns in. The clock can be pinned for tests.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class TypeInfo;
template <class T>
struct TypeTag;
struct DateTime;
// The typed JSON form of a date (platform/core/SerializerDateTypes.cpp).
TypeInfo& DescribeType(TypeTag<DateTime>);

struct DateTime {
    // Ticks since 0001-01-01 of the calendar (the kind tells whether it is UTC or local time).
    int64_t ticks = 0;
    bool isUtc = true;

    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = TicksPerSecond * 86400;
    // Ticks between 0001-01-01 and 1601-01-01.
    static constexpr int64_t FileTimeOffset = 504911232000000000LL;
    // Ticks between 0001-01-01 and 1970-01-01.
    static constexpr int64_t UnixEpochTicks = 621355968000000000LL;

    static DateTime UtcNow();
    static DateTime Now();  // local time
    static DateTime FromFileTimeUtc(int64_t fileTime);
    static DateTime FromUnixSeconds(int64_t seconds);
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, bool utc = true);

    int64_t ToFileTimeUtc() const;
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;
    DateTime Date() const { return DateTime{ticks - ticks % TicksPerDay, isUtc}; }
    DateTime AddSeconds(double s) const { return DateTime{ticks + static_cast<int64_t>(s * TicksPerSecond), isUtc}; }
    DateTime AddDays(double d) const { return AddSeconds(d * 86400.0); }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks / (TicksPerSecond * 3600)) % 24); }
    int Minute() const { return static_cast<int>((ticks / (TicksPerSecond * 60)) % 60); }
    int Second() const { return static_cast<int>((ticks / TicksPerSecond) % 60); }
    int DayOfWeek() const { return static_cast<int>((ticks / TicksPerDay + 1) % 7); }  // 0 = Sunday
    double TotalSecondsSince(const DateTime& other) const {
        return static_cast<double>(ticks - other.ticks) / TicksPerSecond;
    }
    // Custom format with yyyy yy MM dd HH hh mm ss (the rest is copied).
    std::string ToString(const std::string& format) const;

    bool operator<(const DateTime& o) const { return ticks < o.ticks; }
    bool operator>(const DateTime& o) const { return ticks > o.ticks; }
    bool operator<=(const DateTime& o) const { return ticks <= o.ticks; }
    bool operator==(const DateTime& o) const { return ticks == o.ticks; }

    // Tests pin "now" to a UTC file time, and the local offset in seconds.
    static void SetNowOverride(std::optional<int64_t> utcFileTime);
    static void SetLocalOffsetOverride(std::optional<int64_t> seconds);
    static int64_t LocalOffsetSeconds(const DateTime& utc);
};

}  // namespace platform
