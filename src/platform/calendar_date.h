// A day of the Gregorian calendar, as the player's clock names it: the date the game takes as
// "today" (the local date at launch, or --date). Implemented in platform/calendar_date.cpp.
#pragma once

#include <string>
#include <string_view>

namespace tinwing {

struct CalendarDate {
  int year = 1970;  // 1 to 9999
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to the month's length

  bool operator==(const CalendarDate&) const = default;
};

// Whether the three numbers name a day that exists (2026-02-30 does not; 2024-02-29 does).
bool IsRealDate(int year, int month, int day);

// Reads exactly "YYYY-MM-DD" (four, two and two digits) naming a day that exists; false, leaving
// `date` alone, for anything else.
bool ParseCalendarDate(std::string_view text, CalendarDate& date);

// "YYYY-MM-DD", zero-padded.
std::string CalendarDateText(const CalendarDate& date);

}  // namespace tinwing
