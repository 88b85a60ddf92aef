// Reading a mixer description file (content/audio/*.json):
//
//   {"groups": [{"name": "master"}, {"name": "music", "parent": "master", "level": 0}, ...],
//    "parameters": [{"name": "MusicVol", "group": "music", "value": 0}, ...],
//    "snapshots": [{"name": "Unpaused", "levels": {}},
//                  {"name": "Paused", "levels": {"music": -12, "effects": -80}}],
//    "startSnapshot": "Unpaused",      // optional: the first snapshot otherwise
//    "defaultGroup": "effects"}        // optional: group of temporary sources
//
// Levels in decibels. Groups list parents before children; exactly one group has no parent.
#pragma once

#include <string>
#include <string_view>

#include "platform/audio.h"

namespace tinwing {

// Fills an empty `mixer` from the file's text. False with `error` = "<JSON pointer>: problem".
bool ReadMixerFile(std::string_view text, AudioMixer& mixer, std::string& error);

}  // namespace tinwing
