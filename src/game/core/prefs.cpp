/*
 * Turns stored numbers into values the game can use. The checking readers share one path: fetch
 * the number, return it when it lies in range, otherwise log under a key of their own and hand
 * back a fallback. They leave the unusable number in the store; writing is left to
 * RecordDailyBest, which goes through ReadDailyBest first, and to AddToStoredBank.
 */
#include "game/core/prefs.h"

#include <climits>
#include <cmath>
#include <string>

#include "game/core/constants.h"
#include "platform/log.h"

namespace tinwing::game {

int ReadControlType(PreferenceStore& store) {
  const int stored = store.GetInt(Prefs::ControlType);
  if (stored == Values::ControlTypeButtons || stored == Values::ControlTypeAccelerometer)
    return stored;
  LogWarningOnce("prefs.ControlType",
                 "stored \"ControlType\" is " + std::to_string(stored) +
                     ", which is neither 0 (buttons) nor 1 (tilt); using on-screen buttons");
  return Values::ControlTypeButtons;
}

bool ReadInvertVertical(PreferenceStore& store) {
  const int stored = store.GetInt(Prefs::InvertVertical);
  if (stored == 0 || stored == 1) return stored == 1;
  LogWarningOnce("prefs.InvertVertical", "stored \"InvertVertical\" is " + std::to_string(stored) +
                                             ", which is neither 0 nor 1; Up lowers the nose");
  return false;
}

bool ReadSwitch(PreferenceStore& store, const char* key, bool whenMissing) {
  // Asking for the key first keeps a setting that was never stored apart from one stored as 0.
  // GetInt alone would read both as off, even where whenMissing is true.
  if (!store.HasKey(key)) return whenMissing;
  const int stored = store.GetInt(key);
  if (stored == 0 || stored == 1) return stored == 1;
  LogWarningOnce(std::string("prefs.switch.") + key,
                 std::string("stored \"") + key + "\" is " + std::to_string(stored) +
                     ", which is neither 0 nor 1; using " + (whenMissing ? "on" : "off"));
  return whenMissing;
}

int ReadBestDistance(PreferenceStore& store) {
  const int stored = store.GetInt(Prefs::BestDistance);
  if (stored >= 0) return stored;
  LogWarningOnce("prefs.BestDistance", "stored \"BestDistance\" is " + std::to_string(stored) +
                                           ", below 0; counting from no best yet");
  return 0;
}

std::string DailyKey(const char* prefix, const CalendarDate& date) {
  return prefix + CalendarDateText(date);
}

int ReadDailyBest(PreferenceStore& store, const std::string& key) {
  const int stored = store.GetInt(key);
  if (stored >= 0) return stored;
  LogWarningOnce("prefs." + key, "stored \"" + key + "\" is " + std::to_string(stored) +
                                     ", below 0; counting from no best yet");
  return 0;
}

int RecordDailyBest(PreferenceStore& store, const std::string& key, int value) {
  const int best = ReadDailyBest(store, key);
  // A tie writes nothing. A stored -5 counts as 0 here, so a value of 0 leaves it in the store and
  // a value of 3 replaces it.
  if (value <= best) return best;
  store.SetInt(key, value);
  return value;
}

float ReadStoredLevel(PreferenceStore& store, const char* key) {
  const float stored = store.GetFloat(key);
  if (std::isfinite(stored)) return stored;
  LogWarningOnce(std::string("prefs.level.") + key,
                 std::string("stored \"") + key + "\" is not a finite number; using 0 dB");
  return 0;
}

int SaturatingAdd(int a, int b) {
  // The sum is formed in 64 bits because overflowing a signed int is undefined. INT_MAX plus 1
  // becomes 2147483648 here and returns as 2147483647.
  const long long sum = static_cast<long long>(a) + static_cast<long long>(b);
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

int AddToStoredBank(PreferenceStore& store, int amount) {
  // One step in the store: no other writer can slip between reading and writing the bank.
  const int next = store.AddInt(Prefs::MoneyInBank, amount);
  if (next < 0)
    LogWarningOnce(
        "prefs.MoneyInBank.negative",
        "stored \"MoneyInBank\" is negative (" + std::to_string(next) + "); keeping it as it is");
  // A sum that lands exactly on the limit is reported too, since the result alone cannot tell it
  // from one that was held there. An amount of 0 reports nothing.
  if ((amount > 0 && next == INT_MAX) || (amount < 0 && next == INT_MIN))
    LogWarningOnce("prefs.MoneyInBank.range",
                   "the bank reached the end of the 32-bit range; it is held at its limit");
  return next;
}

std::string OwnershipKey(std::string_view airplaneName) {
  std::string key(airplaneName);
  key += Prefs::OwnedSuffix;
  return key;
}

bool IsAirplaneOwned(PreferenceStore& store, const Airplane& airplane) {
  // The store is asked only when the catalog flag is off, so an airplane unlocked in the catalog
  // counts as owned whatever its key holds.
  return airplane.Unlocked || store.GetInt(OwnershipKey(airplane.Name)) == 1;
}

}  // namespace tinwing::game
