/*
 * Turns dates into one fixed text form, reads that form and several older ones back, and does day
 * arithmetic on them. Parse cuts the text at the first 'T' or space, gives the halves to the date
 * and time readers, and both rely on one strict number splitter. Each reader fills the result only
 * after its checks pass, and a failure in either makes Parse return nothing. The day functions go
 * through the engine's count of seconds, 86400 to a day. No state is kept between calls.
 */
#include "game/persistence/DateText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace DateText {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must already be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

/// Splits "12/5/2024" into numbers; the digit count of each is kept for the year test.
bool Numbers(std::string_view s, char sep, std::vector<int>& out, std::vector<size_t>& digits) {
    out.clear();
    digits.clear();
    size_t i = 0;
    while (true) {
        size_t start = i;
        long long v = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            v = v * 10 + (s[i] - '0');
            // Stopping just past 100000 keeps a long run of digits from overflowing.
            if (v > 100000) return false;
            ++i;
        }
        // An empty number fails the whole text, so "5//2024" and "5/1/" are both refused.
        if (i == start) return false;
        out.push_back(static_cast<int>(v));
        digits.push_back(i - start);
        if (i == s.size()) return true;
        if (s[i] != sep) return false;
        ++i;
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool ParseDatePart(std::string_view s, Engine::DateTime& dt) {
    char sep = 0;
    // The first separator found decides for the whole date; Numbers then refuses a mixed one such
    // as "5/1-2024".
    for (char c : s)
        if (c == '-' || c == '/' || c == '.') {
            sep = c;
            break;
        }
    if (!sep) return false;
    std::vector<int> n;
    std::vector<size_t> d;
    if (!Numbers(s, sep, n, d) || n.size() != 3) return false;
    int y, m, day;
    if (d[0] == 4) {  // year first: ISO, or the slash and dot forms of some languages
        y = n[0], m = n[1], day = n[2];
    } else {
        if (d[2] != 4) return false;  // two-digit years are not guessed at
        y = n[2];
        // "01.05.2024" is 1 May, while "5/1/2024" is also 1 May because slashes put the month
        // first.
        if (sep == '.' || sep == '-') {
            day = n[0], m = n[1];
        } else if (n[0] > 12 && n[1] <= 12) {
            day = n[0], m = n[1];
        } else {
            m = n[0], day = n[1];
        }
    }
    // The month is tested before DaysInMonth uses it as an index. This also catches "13/14/2024",
    // which was read above as month 13.
    if (m < 1 || m > 12 || day < 1 || day > DaysInMonth(y, m) || y < 1) return false;
    dt.year = y;
    dt.month = m;
    dt.day = day;
    return true;
}

bool ParseTimePart(std::string_view s, Engine::DateTime& dt) {
    s = Trim(s);
    int ampm = 0;  // 1 = AM, 2 = PM
    auto endsWith = [&](std::string_view suffix) {
        if (s.size() < suffix.size()) return false;
        for (size_t i = 0; i < suffix.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
        return true;
    };
    if (endsWith("AM")) ampm = 1;
    else if (endsWith("PM")) ampm = 2;
    // The second trim drops the space left between the digits and the marker.
    if (ampm) s = Trim(s.substr(0, s.size() - 2));
    if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.remove_suffix(1);

    int ms = 0;
    if (auto dot = s.find('.'); dot != std::string_view::npos) {
        std::string_view frac = s.substr(dot + 1);
        if (frac.empty() || frac.size() > 7) return false;
        double scale = 100;
        for (char c : frac) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            // Digits past the third add nothing: "5" gives 500 and "1234567" gives 123.
            ms += static_cast<int>((c - '0') * scale);
            scale /= 10;
        }
        s = s.substr(0, dot);
    }
    std::vector<int> n;
    std::vector<size_t> d;
    if (!Numbers(s, ':', n, d) || n.size() < 2 || n.size() > 3) return false;
    int h = n[0], mi = n[1], sec = n.size() == 3 ? n[2] : 0;
    if (ampm) {
        if (h < 1 || h > 12) return false;
        // The remainder handles twelve: 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes 15.
        h = h % 12 + (ampm == 2 ? 12 : 0);
    }
    if (h > 23 || mi > 59 || sec > 59) return false;
    dt.hour = h;
    dt.minute = mi;
    dt.second = sec;
    dt.millisecond = ms;
    return true;
}

} // namespace

// Milliseconds are not written, so a date that carries them comes back from Parse without them.
std::string Format(const Engine::DateTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<Engine::DateTime> Parse(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    // Only the first match splits, so "5/1/2024 12:00:00 AM" leaves "12:00:00 AM" whole for the
    // time reader.
    size_t split = text.find_first_of("T ");
    Engine::DateTime dt;
    if (!ParseDatePart(text.substr(0, split), dt)) return std::nullopt;
    if (split != std::string_view::npos && !ParseTimePart(text.substr(split + 1), dt)) return std::nullopt;
    return AddDays(dt, 0);  // fills the weekday
}

Engine::DateTime TodayMidnight() {
    Engine::DateTime t = Engine::WallClock().LocalNow();
    t.hour = t.minute = t.second = t.millisecond = 0;
    return t;
}

// The product is taken in double, because as an int it would overflow from 24856 days on.
Engine::DateTime AddDays(const Engine::DateTime& date, int days) {
    // The calendar time is treated as if it were UTC: no zone rules shift the day.
    return Engine::ToDateTime(Engine::FromDateTime(date) + days * 86400.0, 0);
}

// Clearing the times on copies makes 23:59 to 00:01 the next day count as 1. The result is
// negative when `to` is the earlier date.
int DaysBetween(const Engine::DateTime& from, const Engine::DateTime& to) {
    Engine::DateTime a = from, b = to;
    a.hour = a.minute = a.second = a.millisecond = 0;
    b.hour = b.minute = b.second = b.millisecond = 0;
    return static_cast<int>(std::lround((Engine::FromDateTime(b) - Engine::FromDateTime(a)) / 86400.0));
}

} // namespace DateText
