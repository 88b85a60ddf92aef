// Writes what the fuzz runs start from, into the folder given:
//   content.dict      every word content files are made of: object and reference keys, and the
//                     name of every registered component, resource, record and asset type, field
//                     and enum value (from the same registry the loader reads, so it cannot drift)
//   seeds/scene/      every scene of content/scenes, whole when small, each root object alone,
//                     and without its large roots (a fuzzer spends its time on small inputs)
//   seeds/store/      preference store files: written through the store, and with rows of
//                     every SQLite type in every column
// Template, resource and mixer seeds are the content files themselves (see scripts/fuzz.sh).
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backends/sqlite/sqlite_store.h"
#include "engine/content/content_value.h"
#include "fuzz_engine.h"

namespace {

namespace fs = std::filesystem;
using tinwing::FieldDesc;
using tinwing::TypeDesc;
using tinwing::ValueDesc;
using tinwing::ValueKind;
using Json = nlohmann::ordered_json;

constexpr std::size_t kLargeRoot = 16 * 1024;  // bytes of JSON above which a root is left out
constexpr std::size_t kLargeScene = 64 * 1024;

bool WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
  if (!out) std::fprintf(stderr, "cannot write %s\n", p.c_str());
  return static_cast<bool>(out);
}

class Words {
 public:
  void Add(const std::string& w) {
    if (!w.empty()) words_.insert(w);
  }
  void AddType(const TypeDesc& type) {
    if (!seenTypes_.insert(&type).second) return;
    Add(type.name);
    for (const FieldDesc* f : tinwing::content::AllFieldsOf(type)) {
      Add(f->name);
      AddValue(*f->value);
    }
  }
  void AddValue(const ValueDesc& v) {
    Add(v.typeName);
    for (std::size_t i = 0; i < v.enumCount; ++i) Add(v.enumNames[i]);
    if (v.element) AddValue(*v.element);
    if (v.record) AddType(*v.record);
  }
  // libFuzzer's format: one quoted entry per line; each word is given as a JSON string.
  std::string Dictionary() const {
    std::ostringstream out;
    for (const char* token : {"{", "}", "[", "]", ":", ",", "null", "true", "false", "-0", "1e38",
                              "-1e39", "1e309", "2147483648", "-2147483649", "0.5", "\"\""})
      out << '"' << Escape(token) << "\"\n";
    for (const std::string& w : words_) out << '"' << Escape(Json(w).dump()) << "\"\n";
    return out.str();
  }

 private:
  static std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || c >= 0x7f) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }
  std::set<std::string> words_;
  std::set<const TypeDesc*> seenTypes_;
};

bool WriteDictionary(const fs::path& out) {
  std::unique_ptr<tinwing::Engine> engine = tinwing::fuzz::MakeEngine();
  const tinwing::TypeRegistry& registry = engine->registry();
  Words words;
  for (const char* key :
       {"objects", "id", "name", "tag", "active", "position", "rotation", "scale", "components",
        "children", "type", "enabled", "fields", "ref", "template", "asset"})
    words.Add(key);
  for (const auto& [name, type] : registry.components()) words.AddType(*type);
  for (const auto& [name, type] : registry.resources()) words.AddType(*type.desc);
  for (const auto& [name, loader] : registry.assetLoaders()) words.Add(name);
  return WriteFile(out, words.Dictionary());
}

bool WriteSceneSeeds(const fs::path& contentDir, const fs::path& out) {
  fs::create_directories(out);
  int written = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(contentDir / "scenes")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    Json scene = Json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
      std::fprintf(stderr, "%s is not a scene\n", e.path().c_str());
      return false;
    }
    const std::string stem = e.path().stem().string();
    const std::string whole = scene.dump();
    if (whole.size() <= kLargeScene && !WriteFile(out / (stem + ".json"), whole)) return false;
    Json small = Json::object({{"objects", Json::array()}});
    bool leftOut = false;
    int index = 0;
    for (const Json& root : scene["objects"]) {
      const std::string text = root.dump();
      Json alone = Json::object({{"objects", Json::array({root})}});
      if (!WriteFile(out / (stem + "_root" + std::to_string(index++) + ".json"), alone.dump()))
        return false;
      if (text.size() > kLargeRoot)
        leftOut = true;
      else
        small["objects"].push_back(root);
    }
    if (leftOut && !WriteFile(out / (stem + "_small.json"), small.dump())) return false;
    written += index;
  }
  return written > 0;
}

bool WriteStoreSeeds(const fs::path& out) {
  fs::create_directories(out);
  std::string error;
  {
    // A store as the game leaves it.
    auto store = tinwing::SqlitePreferenceStore::OpenFile((out / "game.db").string(), error);
    if (!store) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    store->SetInt("Coins", 1250);
    store->SetInt("SelectedAirplane", 2);
    store->SetInt("SparrowOn", 1);
    store->SetFloat("MusicVol", -12.5f);
    store->SetFloat("Sensitivity", 3.0e38f);
    store->SetString("PlayerName", "Pilot");
    store->SetString("Empty", "");
  }
  {
    // Rows the store would never write: every storage class in every column, unknown kinds,
    // numbers at the ends of their ranges, and a text with a zero byte inside.
    auto store = tinwing::SqlitePreferenceStore::OpenFile((out / "odd_rows.db").string(), error);
    if (!store) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
    store.reset();
    sqlite3* db = nullptr;
    if (sqlite3_open((out / "odd_rows.db").c_str(), &db) != SQLITE_OK) return false;
    const char* sql =
        "INSERT INTO prefs VALUES ('big', 1, 9223372036854775807, NULL, NULL);"
        "INSERT INTO prefs VALUES ('small', 1, -9223372036854775808, NULL, NULL);"
        "INSERT INTO prefs VALUES ('huge', 2, NULL, 1e308, NULL);"
        "INSERT INTO prefs VALUES ('tiny', 2, NULL, -1e308, NULL);"
        "INSERT INTO prefs VALUES ('inf', 2, NULL, 9e999, NULL);"
        "INSERT INTO prefs VALUES ('textint', 1, 'twelve', NULL, NULL);"
        "INSERT INTO prefs VALUES ('blobreal', 2, NULL, x'00ff', NULL);"
        "INSERT INTO prefs VALUES ('nulltext', 3, NULL, NULL, NULL);"
        "INSERT INTO prefs VALUES ('inttext', 3, NULL, NULL, 12);"
        "INSERT INTO prefs VALUES ('zero', 3, NULL, NULL, 'a' || char(0) || 'b');"
        "INSERT INTO prefs VALUES ('kind', 99, 1, 2.0, 'three');"
        "INSERT INTO prefs VALUES ('kindtext', 'x', 1, 2.0, 'three');";
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) return false;
  }
  {
    // A table of another shape under the store's name.
    sqlite3* db = nullptr;
    if (sqlite3_open((out / "other_table.db").c_str(), &db) != SQLITE_OK) return false;
    const bool ok =
        sqlite3_exec(db, "CREATE TABLE prefs (k, v); INSERT INTO prefs VALUES ('Coins', 3);",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) return false;
  }
  for (const char* leftover : {"-wal", "-shm"})
    for (const char* name : {"game.db", "odd_rows.db", "other_table.db"})
      fs::remove(out / (std::string(name) + leftover));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  fs::remove_all(out / "seeds");  // written afresh: the store seeds are made by inserting rows
  fs::create_directories(out);
  const bool ok = WriteDictionary(out / "content.dict") &&
                  WriteSceneSeeds(TINWING_FUZZ_CONTENT_DIR, out / "seeds" / "scene") &&
                  WriteStoreSeeds(out / "seeds" / "store");
  if (!ok) std::fprintf(stderr, "could not write the fuzz inputs into %s\n", out.c_str());
  return ok ? 0 : 1;
}
