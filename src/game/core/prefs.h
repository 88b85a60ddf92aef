// Reading the preference store with the game's rules for values that are out of range: every
// reader falls back to a usable value and logs a warning once, never trusting the stored number.
#pragma once

#include <string>
#include <string_view>

#include "game/core/data_airplanes.h"
#include "platform/calendar_date.h"
#include "platform/store.h"

namespace tinwing::game {

// The stored "ControlType" as 0 (on-screen buttons) or 1 (tilt). Any other stored number is
// reported once and read as 0, the value a fresh store gives.
int ReadControlType(PreferenceStore& store);

// The stored "InvertVertical": true when Up raises the nose. 0 (and a missing key) is the flight
// stick's way, Up lowers the nose; any other stored number is reported once and read as 0.
bool ReadInvertVertical(PreferenceStore& store);

// An on / off setting stored as 1 or 0 (Prefs::GhostOn, ...). A missing key reads as `whenMissing`;
// any other stored number is reported once and read as `whenMissing` too.
bool ReadSwitch(PreferenceStore& store, const char* key, bool whenMissing);

// The stored "BestDistance", the longest run so far. A negative stored number is reported once
// and read as 0, as on a fresh store.
int ReadBestDistance(PreferenceStore& store);

// The key of a per-day figure: `prefix` (Prefs::DailyBestPrefix, Prefs::DailyCoinsPrefix) followed
// by the date as YYYY-MM-DD.
std::string DailyKey(const char* prefix, const CalendarDate& date);

// A stored per-day best (DailyKey). A missing key reads as 0; a negative stored number is reported
// once and read as 0, as on a fresh store.
int ReadDailyBest(PreferenceStore& store, const std::string& key);

// Stores `value` under the per-day `key` when it beats what is stored there (ReadDailyBest);
// returns the day's best after it.
int RecordDailyBest(PreferenceStore& store, const std::string& key, int value);

// A stored mixer level in decibels ("SdrMusicVal", "SdrSfxVal"). A value that is not a finite
// number is reported once and read as 0, the nominal level; a finite one is returned as it is
// (the slider it goes to keeps it in its range).
float ReadStoredLevel(PreferenceStore& store, const char* key);

// a + b, held at the ends of the 32-bit range instead of overflowing.
int SaturatingAdd(int a, int b);

// Adds `amount` to the stored bank ("MoneyInBank") in one atomic store operation and returns the
// new balance. A balance below 0 is kept (it is reported once), but the sum never wraps around.
int AddToStoredBank(PreferenceStore& store, int amount);

// The ownership key of a catalog record: its Name exactly as the catalog holds it, then "On".
std::string OwnershipKey(std::string_view airplaneName);

// Whether the player owns `airplane`: its Unlocked flag, or its ownership key holding exactly 1
// (any other stored number, 2 included, is not ownership).
bool IsAirplaneOwned(PreferenceStore& store, const Airplane& airplane);

}  // namespace tinwing::game
