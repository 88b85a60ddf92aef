// One stored preference value and the reading rules every store shares: an integer or float read
// as the other kind converts, a float read as an integer truncates toward zero (held inside the
// 32-bit range, NaN reads 0), and a number read as text, or a text read as a number, is empty.
#pragma once

#include <string>

#include "platform/store.h"

namespace tinwing {

// StoredValue itself is declared with the store (platform/store.h).
int StoredAsInt(const StoredValue& value);
float StoredAsFloat(const StoredValue& value);
std::string StoredAsText(const StoredValue& value);

// a + b held inside [min, max] (min <= max), with no overflow on the way.
int ClampedAdd(int a, int b, int min, int max);

}  // namespace tinwing
