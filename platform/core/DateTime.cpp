/*
 * Converts between tick counts, calendar dates, Unix and file times, and text. A DateTime stores
 * only ticks and a UTC flag; year, month and day are worked out again on each call through
 * CivilFromDays, and ToString builds on those getters. Local time is UTC ticks shifted by
 * LocalOffsetSeconds. Two optional overrides, shared by the whole process, replace the system
 * clock and the local offset while they are set.
 */
#include "platform/core/DateTime.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {
// Holds a file time, counted from 1601, not DateTime ticks.
std::optional<int64_t> g_nowOverride;
std::optional<int64_t> g_offsetOverride;

// Days from civil date (proleptic Gregorian), after H. Hinnant's algorithm.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days. Subtracting 399 first makes the
    // division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0; 1 April gives (153 * 1 + 2) / 5 = 31. For 2000-03-01 it
    // is 0 and era is 5, so the result is 5 * 146097 - 719468 = 11017.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;  // days since 1970-01-01
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days passed so far, so that dividing by 365 gives the year
    // within the era, 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 is March, 9 is December, 10 is January. The next line gives
    // January and February their calendar year back.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

std::string Pad(int v, int width) {
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s = "0" + s;
    return s;
}
}  // namespace

DateTime DateTime::UtcNow() {
    if (g_nowOverride) return FromFileTimeUtc(*g_nowOverride);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // One tick is 100 nanoseconds.
    int64_t t = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return DateTime{UnixEpochTicks + t, true};
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

DateTime DateTime::FromFileTimeUtc(int64_t fileTime) { return DateTime{fileTime + FileTimeOffset, true}; }
DateTime DateTime::FromUnixSeconds(int64_t s) { return DateTime{UnixEpochTicks + s * TicksPerSecond, true}; }

// The parts are not range-checked, and time of day carries over: hour 24 is midnight of the next
// day.
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, bool utc) {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return DateTime{UnixEpochTicks + secs * TicksPerSecond, utc};
}

int64_t DateTime::ToFileTimeUtc() const { return ToUniversalTime().ticks - FileTimeOffset; }

int64_t DateTime::LocalOffsetSeconds(const DateTime& utc) {
    // A pinned offset applies to every date; otherwise the system gives the offset in force at
    // that moment, daylight saving included, positive east of UTC.
    if (g_offsetOverride) return *g_offsetOverride;
    std::time_t t = static_cast<std::time_t>((utc.ticks - UnixEpochTicks) / TicksPerSecond);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

DateTime DateTime::ToLocalTime() const {
    if (!isUtc) return *this;
    return DateTime{ticks + LocalOffsetSeconds(*this) * TicksPerSecond, false};
}

DateTime DateTime::ToUniversalTime() const {
    if (isUtc) return *this;
    // The offset lookup needs a UTC time, so the local ticks stand in for one.
    DateTime guess{ticks, true};
    return DateTime{ticks - LocalOffsetSeconds(guess) * TicksPerSecond, true};
}

int DateTime::Year() const {
    int y, m, d;
    // Division rounds toward zero, so a negative remainder takes one more day off: one tick before
    // 1970 gives 0 - 1 = -1, which is 1969-12-31.
    CivilFromDays((ticks - UnixEpochTicks) / TicksPerDay - ((ticks - UnixEpochTicks) % TicksPerDay < 0), y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    CivilFromDays((ticks - UnixEpochTicks) / TicksPerDay - ((ticks - UnixEpochTicks) % TicksPerDay < 0), y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    CivilFromDays((ticks - UnixEpochTicks) / TicksPerDay - ((ticks - UnixEpochTicks) % TicksPerDay < 0), y, m, d);
    return d;
}

std::string DateTime::ToString(const std::string& f) const {
    std::string out;
    for (size_t i = 0; i < f.size();) {
        auto starts = [&](const char* tok) { return f.compare(i, std::char_traits<char>::length(tok), tok) == 0; };
        // Longer tokens go first, or "yyyy" would match as "yy" twice. There is no escape, so
        // token letters inside ordinary words are replaced too.
        if (starts("yyyy")) out += Pad(Year(), 4), i += 4;
        else if (starts("yy")) out += Pad(Year() % 100, 2), i += 2;
        else if (starts("MM")) out += Pad(Month(), 2), i += 2;
        else if (starts("dd")) out += Pad(Day(), 2), i += 2;
        else if (starts("HH")) out += Pad(Hour(), 2), i += 2;
        else if (starts("hh")) out += Pad(Hour() % 12 == 0 ? 12 : Hour() % 12, 2), i += 2;
        else if (starts("mm")) out += Pad(Minute(), 2), i += 2;
        else if (starts("ss")) out += Pad(Second(), 2), i += 2;
        else out += f[i++];
    }
    return out;
}

// Passing an empty optional brings the system clock back.
void DateTime::SetNowOverride(std::optional<int64_t> utcFileTime) { g_nowOverride = utcFileTime; }
void DateTime::SetLocalOffsetOverride(std::optional<int64_t> seconds) { g_offsetOverride = seconds; }

}  // namespace platform
