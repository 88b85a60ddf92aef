#include "engine/backends/headless/memory_store.h"

#include <climits>
#include <cmath>

#include "platform/log.h"

namespace tinwing {

int MemoryPreferenceStore::GetInt(std::string_view key, int fallback) {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  if (const float* f = std::get_if<float>(&it->second)) {
    // Truncation toward zero, kept inside the int range.
    const double d = *f;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(std::trunc(d));
  }
  return 0;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float fallback) {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return 0.0f;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view fallback) {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  return {};
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(key), value);
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    LogWarning("preference store: refused to store NaN under \"" + std::string(key) + "\"");
    return;
  }
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(key), value);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(key), std::string(value));
}

bool MemoryPreferenceStore::HasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

}  // namespace tinwing
