/*
 * Looks up and stores clip figures in a JSON file, which is loaded into a map on the first lookup
 * or store that needs it. Find answers from the map when the caller's stamp equals the stored one;
 * Remember updates the map and rewrites the file from it. Both take the mutex first, and ReadOnce
 * and Write count on it being held. Trouble with the file is at most logged, since the figures can
 * be had again from the clip itself.
 */
#include "engine/video/video_info_cache.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/log.h"

namespace tinwing {

namespace {

using Json = nlohmann::json;
// ReadOnce disregards a file with any other number, so raise this when the meaning of an entry
// changes.
constexpr int kFormat = 1;

// Raw ticks of the file clock. ReadOnce rebuilds the time from the same duration type, so stamps
// can be compared exactly.
int64_t WrittenTicks(const VideoPlaybackState::FileStamp& stamp) {
  return static_cast<int64_t>(stamp.written.time_since_epoch().count());
}

// The figures as the decoder would accept them; anything else in the file is not used.
bool Plausible(const VideoInfo& info) {
  // NaN fails these comparisons too, so it is refused as a rate or length.
  return info.width > 0 && info.height > 0 && info.width <= VideoDecoder::kMaxSide &&
         info.height <= VideoDecoder::kMaxSide && info.frameRate > 0 && info.frameCount > 0 &&
         info.length > 0;
}

}  // namespace

VideoInfoCache::VideoInfoCache(std::string file) : file_(std::move(file)) {}

void VideoInfoCache::ReadOnce() {
  if (read_) return;
  // Set before the attempt, so a missing or damaged file is not tried again on every call.
  read_ = true;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, broken text gives a discarded value, which then fails the is_object()
  // test.
  const Json doc = Json::parse(text.str(), nullptr, false);
  if (!doc.is_object() || doc.value("format", 0) != kFormat || !doc.contains("clips") ||
      !doc["clips"].is_array()) {
    LogDebug("video figures in " + file_ + " not readable; they will be stored again");
    return;
  }
  for (const Json& c : doc["clips"]) {
    try {
      Entry e;
      e.stamp.size = c.at("size").get<std::uintmax_t>();
      e.stamp.written = std::filesystem::file_time_type(
          std::filesystem::file_time_type::duration(c.at("written").get<int64_t>()));
      e.info.width = c.at("width").get<int>();
      e.info.height = c.at("height").get<int>();
      e.info.frameRate = c.at("frameRate").get<double>();
      e.info.frameCount = c.at("frameCount").get<int64_t>();
      e.info.length = c.at("length").get<double>();
      if (Plausible(e.info)) entries_[c.at("file").get<std::string>()] = e;
    } catch (const Json::exception&) {
      // One bad entry costs only that clip's head start.
    }
  }
}

bool VideoInfoCache::Find(const std::string& clipPath, const VideoPlaybackState::FileStamp& stamp,
                          VideoInfo& info) {
  // The empty stamp is what StampOf returns for a file it cannot read, so it must not count as a
  // match.
  if (file_.empty() || stamp == VideoPlaybackState::FileStamp{}) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  ReadOnce();
  const auto it = entries_.find(clipPath);
  if (it == entries_.end() || !(it->second.stamp == stamp)) return false;
  info = it->second.info;
  return true;
}

void VideoInfoCache::Remember(const std::string& clipPath,
                              const VideoPlaybackState::FileStamp& stamp, const VideoInfo& info) {
  if (file_.empty() || stamp == VideoPlaybackState::FileStamp{} || !Plausible(info)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ReadOnce();
  // A new path gets an entry with an empty stamp. That cannot equal `stamp`, as empty ones were
  // refused above, so a new clip is always written.
  Entry& e = entries_[clipPath];
  if (e.stamp == stamp && e.info == info) return;
  e = {stamp, info};
  Write();
}

void VideoInfoCache::Write() const {
  Json clips = Json::array();
  for (const auto& [path, e] : entries_) {
    // Clips whose file is gone are dropped, so the file does not grow with old content folders.
    std::error_code ec;
    // The error code keeps exists() from throwing; a path that cannot be checked is left out as
    // well.
    if (!std::filesystem::exists(path, ec)) continue;
    clips.push_back({{"file", path},
                     {"size", e.stamp.size},
                     {"written", WrittenTicks(e.stamp)},
                     {"width", e.info.width},
                     {"height", e.info.height},
                     {"frameRate", e.info.frameRate},
                     {"frameCount", e.info.frameCount},
                     {"length", e.info.length}});
  }
  // Written beside and renamed over the old file, so a reader never sees half a file. Losing
  // it costs one slower start, so it is not synced.
  const std::string temp = file_ + ".new";
  {
    // The inner block closes the stream before the rename, which can fail on an open file on
    // Windows.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << Json{{"format", kFormat}, {"clips", clips}}.dump();
    // Catches a failed open as well as a failed write. The old file is still untouched at this
    // point.
    if (!out.flush()) {
      LogDebug("cannot store video figures in " + temp);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file_, ec);
  if (ec) LogDebug("cannot store video figures in " + file_ + ": " + ec.message());
}

}  // namespace tinwing
