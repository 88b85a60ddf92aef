/*
 * Keeps typed values in one ordered map and serves each public call under one mutex, so threads
 * can share a store. Getters look a value up through Find and convert it to the requested type
 * while the lock is held, or return the fallback when the key is missing. Setters replace the
 * value together with its type.
 */
#include "engine/backends/headless/memory_store.h"

#include <cmath>

#include "platform/log.h"

namespace tinwing {

// Takes no lock: the caller must already hold mutex_, which is not recursive. The pointer leads
// into the map, so it must be used before unlocking.
const StoredValue* MemoryPreferenceStore::Find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

int MemoryPreferenceStore::GetInt(std::string_view key, int fallback) {
  std::lock_guard lock(mutex_);
  const StoredValue* v = Find(key);
  return v ? StoredAsInt(*v) : fallback;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float fallback) {
  std::lock_guard lock(mutex_);
  const StoredValue* v = Find(key);
  return v ? StoredAsFloat(*v) : fallback;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view fallback) {
  std::lock_guard lock(mutex_);
  const StoredValue* v = Find(key);
  return v ? StoredAsText(*v) : std::string(fallback);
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

int MemoryPreferenceStore::AddInt(std::string_view key, int delta, int min, int max) {
  std::lock_guard lock(mutex_);
  const StoredValue* v = Find(key);
  // Only a stored int counts as the old value; a missing key, a float or a text starts from 0, so
  // adding 3 to a stored text "7" passes 0 and 3 to ClampedAdd. One lock spans the read and the
  // write, so concurrent additions are not lost.
  const int* old = v ? std::get_if<int>(v) : nullptr;
  const int next = ClampedAdd(old ? *old : 0, delta, min, max);
  values_.insert_or_assign(std::string(key), next);
  return next;
}

bool MemoryPreferenceStore::HasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  return Find(key) != nullptr;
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

// Copies the entries in key order, so the result stays usable after later writes.
std::vector<StoredEntry> MemoryPreferenceStore::Entries() {
  std::lock_guard lock(mutex_);
  std::vector<StoredEntry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) entries.push_back({key, value});
  return entries;
}

}  // namespace tinwing
