// The mixer's own state: groups, exposed levels, snapshots and transitions between them.

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/log.h"

namespace tinwing {

namespace {
// A NaN would pass through the clamp, so the callers reject it first.
float ClampDb(float db) { return std::clamp(db, kSilentDecibels, kMaxDecibels); }
}  // namespace

// Parents must already exist, so a parent's index is lower than its child's and the chain cannot
// loop. The first group can only be added without a parent, and a second one without a parent is
// refused, so the root is index 0. MixerGroupRef::Gain relies on that. A failed call changes
// nothing but the error text.
bool AudioMixer::AddGroup(const std::string& name, const std::string& parent, float defaultDb,
                          std::string& error) {
  if (name.empty()) {
    error = "a group needs a name";
    return false;
  }
  if (FindGroup(name) >= 0) {
    error = "group \"" + name + "\" is defined twice";
    return false;
  }
  int parentIndex = -1;
  if (parent.empty()) {
    for (const Group& g : groups_)
      if (g.parent < 0) {
        error = "group \"" + name + "\" has no parent but \"" + g.name + "\" is already the root";
        return false;
      }
  } else {
    parentIndex = FindGroup(parent);
    if (parentIndex < 0) {
      error = "group \"" + name + "\": unknown parent \"" + parent + "\" (parents come first)";
      return false;
    }
  }
  if (!std::isfinite(defaultDb)) {
    error = "group \"" + name + "\": level is not a number";
    return false;
  }
  groups_.push_back(Group{name, parentIndex, ClampDb(defaultDb)});
  // The three level arrays run parallel to groups_ and are indexed by group, so they must grow
  // together with it.
  levelsDb_.push_back(groups_.back().defaultDb);
  fromDb_.push_back(groups_.back().defaultDb);
  toDb_.push_back(groups_.back().defaultDb);
  // Snapshots made earlier get the new group's default. Without it, TransitionTo would copy in an
  // array shorter than groups_ and GroupGain would read past its end.
  for (Snapshot& s : snapshots_) s.groupLevelsDb.push_back(groups_.back().defaultDb);
  return true;
}

// Parameters are extra levels on top of a group's snapshot level. Several may sit on one group,
// and GroupGain multiplies them all in. Transitions leave them alone.
bool AudioMixer::AddParameter(const std::string& name, const std::string& group, float valueDb,
                              std::string& error) {
  if (name.empty()) {
    error = "a level needs a name";
    return false;
  }
  for (const Parameter& p : parameters_)
    if (p.name == name) {
      error = "level \"" + name + "\" is defined twice";
      return false;
    }
  int g = FindGroup(group);
  if (g < 0) {
    error = "level \"" + name + "\": unknown group \"" + group + "\"";
    return false;
  }
  if (!std::isfinite(valueDb)) {
    error = "level \"" + name + "\": value is not a number";
    return false;
  }
  parameters_.push_back(Parameter{name, g, ClampDb(valueDb)});
  return true;
}

bool AudioMixer::AddSnapshot(const std::string& name,
                             const std::vector<std::pair<std::string, float>>& levels,
                             std::string& error) {
  if (name.empty()) {
    error = "a snapshot needs a name";
    return false;
  }
  for (const Snapshot& s : snapshots_)
    if (s.name == name) {
      error = "snapshot \"" + name + "\" is defined twice";
      return false;
    }
  Snapshot snap;
  snap.name = name;
  // Groups the caller does not list stay at their default level.
  for (const Group& g : groups_) snap.groupLevelsDb.push_back(g.defaultDb);
  for (const auto& [groupName, db] : levels) {
    int g = FindGroup(groupName);
    if (g < 0) {
      error = "snapshot \"" + name + "\": unknown group \"" + groupName + "\"";
      return false;
    }
    if (!std::isfinite(db)) {
      error = "snapshot \"" + name + "\": level of \"" + groupName + "\" is not a number";
      return false;
    }
    // A group listed twice keeps the last value. The snapshot is still local here, so an error in
    // a later entry leaves the mixer unchanged.
    snap.groupLevelsDb[g] = ClampDb(db);
  }
  snapshots_.push_back(std::move(snap));
  if (snapshots_.size() == 1) {
    // The first snapshot is where a mixer starts unless told otherwise.
    current_ = name;
    levelsDb_ = fromDb_ = toDb_ = snapshots_[0].groupLevelsDb;
  }
  return true;
}

// A transition of zero length sets the levels at once, replacing the start that AddSnapshot took
// from the first snapshot.
bool AudioMixer::SetStartSnapshot(const std::string& snapshot, std::string& error) {
  if (!TransitionTo(snapshot, 0)) {
    error = "unknown start snapshot \"" + snapshot + "\"";
    return false;
  }
  return true;
}

bool AudioMixer::SetFloat(std::string_view name, float db) {
  // Only NaN is refused; an infinite value is clamped to the nearest limit.
  if (std::isnan(db)) return false;
  for (Parameter& p : parameters_)
    if (p.name == name) {
      p.valueDb = ClampDb(db);
      return true;
    }
  return false;
}

// Gives the stored value, after clamping, so it can differ from what SetFloat was passed. For an
// unknown name `db` is left as it was.
bool AudioMixer::GetFloat(std::string_view name, float& db) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) {
      db = p.valueDb;
      return true;
    }
  return false;
}

bool AudioMixer::TransitionTo(std::string_view snapshot, float seconds) {
  const Snapshot* target = nullptr;
  for (const Snapshot& s : snapshots_)
    if (s.name == snapshot) target = &s;
  if (!target) return false;
  current_ = target->name;
  toDb_ = target->groupLevelsDb;
  // Written as a negation so that NaN also takes the immediate path, along with zero and negative
  // times.
  if (!(seconds > 0)) {
    levelsDb_ = toDb_;
    transitionLeft_ = transitionLength_ = 0;
  } else {
    // Starting from the present levels, not the previous snapshot's, keeps a transition that
    // interrupts another from jumping.
    fromDb_ = levelsDb_;
    transitionLeft_ = transitionLength_ = seconds;
  }
  return true;
}

void AudioMixer::Advance(float seconds) {
  if (transitionLeft_ <= 0 || !(seconds > 0)) return;
  transitionLeft_ -= seconds;
  // The last step copies the target, so rounding or a long frame can neither miss nor overshoot
  // it.
  if (transitionLeft_ <= 0) {
    transitionLeft_ = 0;
    levelsDb_ = toDb_;
    return;
  }
  // The fade is linear in decibels. With 0.5 s left of 2 s, t is 0.75, and a group going from -20
  // dB to 0 dB stands at -5 dB.
  float t = 1.0f - transitionLeft_ / transitionLength_;
  for (std::size_t i = 0; i < levelsDb_.size(); ++i)
    levelsDb_[i] = fromDb_[i] + (toDb_[i] - fromDb_[i]) * t;
}

int AudioMixer::FindGroup(std::string_view name) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The group's own level at this point of a transition, without its parameters or parents. An index
// out of range gives 0 dB.
float AudioMixer::GroupSnapshotDb(int group) const {
  if (group < 0 || group >= static_cast<int>(levelsDb_.size())) return 0;
  return levelsDb_[group];
}

// Multiplies the gains of the group, its parameters and all its ancestors, which amounts to adding
// their decibels: -6 dB under a parent at -6 dB plays at -12 dB.
float AudioMixer::GroupGain(int group) const {
  if (group < 0 || group >= static_cast<int>(groups_.size())) return 1.0f;
  float gain = 1.0f;
  // Groups are added parent first, so walking up always ends at the root.
  for (int g = group; g >= 0; g = groups_[g].parent) {
    gain *= DecibelsToGain(levelsDb_[g]);
    for (const Parameter& p : parameters_)
      if (p.group == g) gain *= DecibelsToGain(p.valueDb);
    // Once the gain is zero, no further factor can change it.
    if (gain == 0.0f) break;
  }
  return gain;
}

// A missing mixer or an unknown group gives full level, so a wrong name is heard and logged
// instead of silencing the sound. A mixer without groups also gives 1, through the range check in
// GroupGain.
float MixerGroupRef::Gain() const {
  if (!mixer) return 1.0f;
  // No group named: the whole mixer's output, the root.
  int g = group.empty() ? 0 : mixer->FindGroup(group);
  if (g < 0) {
    LogWarningOnce(
        "mixer-group:" + mixer->path() + ":" + group,
        "mixer " + mixer->path() + " has no group \"" + group + "\"; playing at full level");
    return 1.0f;
  }
  return mixer->GroupGain(g);
}

void MixerGroupRef::Describe(TypeBuilder<MixerGroupRef>& b) {
  b.Field<&MixerGroupRef::mixer>("mixer").Field<&MixerGroupRef::group>("group");
}

void MixerSnapshot::Describe(TypeBuilder<MixerSnapshot>& b) {
  b.Field<&MixerSnapshot::mixer>("mixer").Field<&MixerSnapshot::name>("name");
}

}  // namespace tinwing
