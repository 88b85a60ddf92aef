// Small described types for the content loader's tests: one component with a field of every
// kind, a field-less component, a record, a text asset and a resource.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/type_registry.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/resources.h"

namespace tinwing::testing {

enum class Mood { Calm, Angry };

}  // namespace tinwing::testing

template <>
struct tinwing::EnumNames<tinwing::testing::Mood> {
  // Names stand in the order of the enumerators, so Calm is names[0] and Angry is names[1], and
  // nullptr ends the list. A new mood needs its name at the same position, before the nullptr.
  static constexpr const char* names[] = {"Calm", "Angry", nullptr};
};

namespace tinwing::testing {

struct Stats {
  static constexpr const char* kTypeName = "Stats";
  int Lives = 1;
  float Speed = 0;
  static void Describe(TypeBuilder<Stats>& b) {
    b.Field<&Stats::Lives>("Lives").Field<&Stats::Speed>("Speed");
  }
};

// An asset that is the text of its file; a file starting with "bad" fails to load.
class TextAsset : public Asset {
 public:
  static constexpr const char* kAssetType = "TestText";
  std::string text;
  static std::shared_ptr<Asset> Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    // Searching backwards from position 0 can match only at the very start, so "bad" later in the
    // text does no harm. An empty file passes and gives an asset with an empty text.
    if (s.str().rfind("bad", 0) == 0) {
      error = "not a text this test accepts";
      return nullptr;
    }
    auto a = std::make_shared<TextAsset>();
    a->text = s.str();
    return a;
  }
};

class Mover : public Component {
 public:
  static constexpr const char* kTypeName = "Mover";
  float Speed = 1;
  int Count = 0;
  bool Flag = false;
  std::string Label;
  Vec3 Dir;
  Color Tint;
  Mood mood = Mood::Calm;
  Ref<SceneObject> Target;
  Ref<Transform> Spot;
  Ref<Mover> Buddy;
  std::shared_ptr<TextAsset> Text;
  std::vector<Stats> Levels;
  std::vector<Ref<SceneObject>> Items;

  // Hooks seen, across all instances (tests reset it).
  static inline int creates = 0;
  void OnCreate() override { ++creates; }
  // An empty string means the fields are fine. Otherwise the text is the field's content name, a
  // colon and the reason, so a Speed of -1 gives "Speed: must not be negative" and the load error
  // can point at that field.
  std::string CheckFields() const override {
    return Speed < 0 ? "Speed: must not be negative" : "";
  }

  static void Describe(TypeBuilder<Mover>& b) {
    b.Field<&Mover::Speed>("Speed").Field<&Mover::Count>("Count").Field<&Mover::Flag>("Flag");
    b.Field<&Mover::Label>("Label").Field<&Mover::Dir>("Dir").Field<&Mover::Tint>("Tint");
    // Content knows the member mood as "Mood": the text passed here is the name in files and
    // messages, whatever the member is called.
    b.Field<&Mover::mood>("Mood").Field<&Mover::Target>("Target").Field<&Mover::Spot>("Spot");
    b.Field<&Mover::Buddy>("Buddy").Field<&Mover::Text>("Text").Field<&Mover::Levels>("Levels");
    b.Field<&Mover::Items>("Items");
  }
};

class Marker : public Component {
 public:
  static constexpr const char* kTypeName = "Marker";
};

struct CatalogEntry {
  static constexpr const char* kTypeName = "CatalogEntry";
  std::string Name;
  Ref<SceneObject> Template;
  float Price = 0;
  static void Describe(TypeBuilder<CatalogEntry>& b) {
    b.Field<&CatalogEntry::Name>("Name")
        .Field<&CatalogEntry::Template>("Template")
        .Field<&CatalogEntry::Price>("Price");
  }
};

class TestCatalog : public Resource {
 public:
  static constexpr const char* kTypeName = "TestCatalog";
  static constexpr const char* kAssetType = "TestCatalog";
  std::vector<CatalogEntry> Entries;
  static void Describe(TypeBuilder<TestCatalog>& b) { b.Field<&TestCatalog::Entries>("Entries"); }
};

// Call it once per registry and before any content that uses these types is loaded. Stats and
// CatalogEntry are not registered here; they are reached through the fields of Mover and
// TestCatalog.
inline void RegisterContentTestTypes(TypeRegistry& registry) {
  registry.RegisterComponent<Mover>();
  registry.RegisterComponent<Marker>();
  registry.RegisterResource<TestCatalog>();
  registry.RegisterAssetLoader(TextAsset::kAssetType, &TextAsset::Load);
}

}  // namespace tinwing::testing
