/*
 * Turns a stored preference into the type a caller asks for, and adds integers within bounds. The
 * readers test which alternative the value holds, and an unhandled kind falls through to zero or
 * empty text.
 */
#include "engine/services/stored_value.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tinwing {

int StoredAsInt(const StoredValue& value) {
  if (const int* i = std::get_if<int>(&value)) return *i;
  if (const float* f = std::get_if<float>(&value)) {
    // A cast outside the int range is undefined: hold the ends.
    const double d = *f;
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    // 3e9f lands here and gives INT_MAX, while -2.7f passes both ends and truncates to -2.
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(std::trunc(d));
  }
  return 0;
}

float StoredAsFloat(const StoredValue& value) {
  if (const int* i = std::get_if<int>(&value)) return static_cast<float>(*i);
  if (const float* f = std::get_if<float>(&value)) return *f;
  return 0.0f;
}

std::string StoredAsText(const StoredValue& value) {
  if (const std::string* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

int ClampedAdd(int a, int b, int min, int max) {
  // Summed in 64 bits: INT_MAX + 1 is 2147483648 before clamping.
  const long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, min, max));
}

}  // namespace tinwing
