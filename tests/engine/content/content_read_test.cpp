// Reading content files: values of every kind, references, templates, assets, resources, and
// the one message a broken file produces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_files.h"
#include "engine/content/content_test_types.h"

namespace tinwing::content {
namespace {

using testing::Marker;
using testing::Mover;

// Shared registry and library over the fixture content. The leading :: picks GoogleTest, because
// plain testing in this namespace means the project's own test types.
class ContentReadTest : public ::testing::Test {
 protected:
  // The library is built while the registry is still empty; SetUp registers the types before a
  // test body reads its first file.
  ContentReadTest() : library(registry, TINWING_FIXTURES_DIR "/content", "") {}
  void SetUp() override { testing::RegisterContentTestTypes(registry); }

  // The message of a failing read, or "" when it read fine.
  template <class F>
  static std::string FailureOf(F&& read) {
    // Only ContentFailure is turned into text; another exception escapes and fails the test. A
    // read that unexpectedly succeeds gives "", which then fails the caller's check for a message.
    try {
      read();
    } catch (const ContentFailure& f) {
      return f.Text();
    }
    return "";
  }

  // Declared before the library, which is constructed from it and must be destroyed first.
  TypeRegistry registry;
  ContentLibrary library;
};

TEST_F(ContentReadTest, SceneFileReadsObjectsFieldsReferencesAndAssets) {
  PreparedScene prepared = library.PrepareSceneFile("scenes/first.json", nullptr);
  const ParsedFile& scene = *prepared.scene;
  ASSERT_EQ(scene.objects.size(), 3u);
  EXPECT_EQ(scene.objects[0].name, "Spawn");
  EXPECT_EQ(scene.objects[0].tag, "Respawn");
  EXPECT_EQ(scene.objects[0].position, Vec3(0, 2.5f, 0));
  EXPECT_EQ(scene.objects[0].rotation, Vec3(0, 90, 0));
  // Parents are indexes into the flat object list: the third object hangs under the second, at
  // index 1.
  EXPECT_EQ(scene.objects[2].parent, 1);
  EXPECT_FALSE(scene.objects[2].active);
  EXPECT_EQ(scene.objects[2].scale, Vec3(2, 2, 2));
  EXPECT_FALSE(scene.objects[2].components[0].enabled);
  // The template the scene refers to is loaded along with it and listed separately from the
  // scene's own objects.
  ASSERT_EQ(prepared.templates.size(), 1u);
  EXPECT_EQ(prepared.templates[0]->templateName, "coin");

  // Apply to a loose component; references resolve to stand-in targets by object index.
  Marker stand[3];
  Mover m;
  // Parsed fields hold references as object indexes. ApplyFields asks this callback for the live
  // target of each one, so index 2 becomes &stand[2], and a template reference becomes null here.
  ApplyFields(scene.objects[1].components[0].fields, &m, [&](const LoadedValue& v) -> Handled* {
    return v.isTemplate ? nullptr : &stand[v.objectIndex];
  });
  EXPECT_FLOAT_EQ(m.Speed, 4.5f);
  EXPECT_EQ(m.Count, 3);
  EXPECT_TRUE(m.Flag);
  EXPECT_EQ(m.Label, "hello");
  EXPECT_EQ(m.Dir, Vec3(0, 0, 1));
  EXPECT_EQ(m.Tint, Color(1, 0, 0, 1));
  EXPECT_EQ(m.mood, testing::Mood::Angry);
  EXPECT_EQ(m.Target.target, &stand[0]);
  EXPECT_EQ(m.Buddy.target, &stand[2]);
  ASSERT_TRUE(m.Text);
  EXPECT_EQ(m.Text->text, "hello");
  EXPECT_EQ(m.Text->path(), "text/hello.txt");
  ASSERT_EQ(m.Levels.size(), 2u);
  EXPECT_EQ(m.Levels[0].Lives, 2);
  EXPECT_FLOAT_EQ(m.Levels[0].Speed, 1.5f);
  EXPECT_EQ(m.Levels[1].Lives, 5);
  ASSERT_EQ(m.Items.size(), 3u);
  EXPECT_EQ(m.Items[1].target, &stand[2]);
  // An entry that resolves to nothing still takes its slot, so the array keeps its three items.
  EXPECT_EQ(m.Items[2].target, nullptr);

  // The child's asset is the same loaded object: assets are cached by path.
  Mover child;
  // The child's references are not under test, so this resolver gives null for them; the asset and
  // the mood do not depend on it.
  ApplyFields(scene.objects[2].components[0].fields, &child,
              [](const LoadedValue&) { return nullptr; });
  // Compares addresses, not text: a second load with equal contents would fail here.
  EXPECT_EQ(child.Text.get(), m.Text.get());
  EXPECT_EQ(child.mood, testing::Mood::Angry);  // by number
}

// Each broken file stops with one message: the file, the place as a JSON pointer, and what was
// expected there.
TEST_F(ContentReadTest, BrokenSceneFilesNameFilePlaceAndExpectation) {
  struct Case {
    const char* file;
    // Holds the separators too, so that file and pointer together form the exact start of the
    // message. A file that was not found has no place inside it, hence just ": ".
    const char* pointer;
    const char* expectation;
  } cases[] = {
      {"scenes/broken_syntax.json",
       " at /objects/1/name: ", "JSON syntax error at line 4, column 18"},
      {"scenes/unknown_type.json",
       " at /objects/1/components/1/type: ", "unknown component type \"Foo\""},
      {"scenes/wrong_field_type.json",
       " at /objects/0/components/0/fields/Speed: ", "expected a number (got the string \"fast\")"},
      {"scenes/missing_ref.json",
       " at /objects/0/components/0/fields/Items/1: ", "no object with id \"spawn\" in this file"},
      {"scenes/missing_asset.json",
       " at /objects/0/components/0/fields/Text: ", "asset file \"text/missing.txt\" not found"},
      {"scenes/missing_template.json", " at /objects/0/components/0/fields/Target: ",
       "no template \"nothing_here\" (templates/nothing_here.json not found)"},
      {"scenes/nope.json", ": ", "file not found"},
  };
  for (const Case& c : cases) {
    std::string message = FailureOf([&] { library.PrepareSceneFile(c.file, nullptr); });
    // rfind from position 0 is a starts-with test. The expectation is looked for anywhere after
    // it, so the wording around it may change.
    EXPECT_EQ(message.rfind(std::string(c.file) + c.pointer, 0), 0u) << message;
    EXPECT_NE(message.find(c.expectation), std::string::npos) << message;
  }
}

TEST_F(ContentReadTest, FieldValuesOfTheWrongFormAreRejectedWithTheirPlace) {
  struct Case {
    const char* fields;
    // Relative to the fields object. A wrong array length is reported at the array (/Dir), a wrong
    // element at its index (/Dir/1). JSON pointers write / as ~1 and ~ as ~0, so the key a/b~c
    // becomes /a~1b~0c.
    const char* pointer;
    // A number can be well formed and still not fit: 3000000000 is above the int limit of
    // 2147483647, and 1e300 fits a double but not a float.
    const char* expectation;
  } cases[] = {
      {R"({"Count": 2.5})", "/Count", "expected a whole number"},
      {R"({"Count": 3000000000})", "/Count", "expected a whole number"},
      {R"({"Flag": 1})", "/Flag", "expected true or false"},
      {R"({"Mood": "Happy"})", "/Mood", "(Calm, Angry) or its number (got \"Happy\")"},
      {R"({"Dir": [1, 2]})", "/Dir", "expected [x, y, z]"},
      {R"({"Dir": [1, "2", 3]})", "/Dir/1", "expected a number"},
      {R"({"Tint": [1, 2, 3, 4, 5]})", "/Tint", "expected a colour"},
      {R"({"Sped": 1})", "/Sped", "unknown field \"Sped\" of Mover"},
      {R"({"a/b~c": 1})", "/a~1b~0c", "unknown field \"a/b~c\" of Mover"},
      {R"({"Items": {"ref": "x"}})", "/Items", "expected an array"},
      {R"({"Target": "x"})", "/Target", "expected {\"ref\": id}, {\"template\": name} or null"},
      {R"({"Spot": {"template": "coin"}})", "/Spot", "expected {\"ref\": id} or null"},
      {R"({"Text": {"asset": "../../etc/passwd"}})", "/Text/asset",
       "must be a relative path inside the content"},
      {R"({"Target": {"template": "/abs"}})", "/Target/template",
       "must be a relative path inside templates/"},
      {R"({"Levels": [{"Lives": 1}, {"Lives": "x"}]})", "/Levels/1/Lives",
       "expected a whole number"},
      {R"({"Speed": 1e300})", "/Speed", "out of range"},
  };
  for (const Case& c : cases) {
    // Wraps the fields in the smallest scene that reaches them: one object with one Mover. This
    // fixes the /objects/0/components/0/fields part of the expected place.
    std::string text = std::string(R"({"objects": [{"components": [{"type": "Mover", "fields": )") +
                       c.fields + "}]}]}";
    std::string message = FailureOf([&] { library.PrepareSceneText(text, "inline", nullptr); });
    std::string place = std::string("inline at /objects/0/components/0/fields") + c.pointer + ": ";
    EXPECT_EQ(message.rfind(place, 0), 0u) << c.fields << " -> " << message;
    EXPECT_NE(message.find(c.expectation), std::string::npos) << c.fields << " -> " << message;
  }
}

TEST_F(ContentReadTest, ObjectShapeErrors) {
  struct Case {
    const char* text;
    // The start of the message, which may break off before its end. When the top-level value
    // itself is wrong, or the text is empty, there is no pointer and the source name is followed
    // directly by the colon.
    const char* message;
  } cases[] = {
      {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
       "inline at /objects/0/positon: unknown key \"positon\""},
      {R"({"objects": [{"id": "a"}, {"id": "a"}]})", "inline at /objects/1/id: duplicate id \"a\""},
      {R"({"objects": [{"children": [{"components": [{"fields": {}}]}]}]})",
       "inline at /objects/0/children/0/components/0: a component needs \"type\""},
      {R"({"objcts": []})", "inline at /objcts: unknown key"},
      {R"([1, 2])", "inline: expected a scene"},
      {"", "inline: JSON syntax error at line 1, column 1"},
      {R"({"objects": [{"name": "A"}, {"name": tru}]})",
       "inline at /objects/1/name: JSON syntax error at line 1"},
  };
  for (const Case& c : cases) {
    std::string message = FailureOf([&] { library.PrepareSceneText(c.text, "inline", nullptr); });
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.text << " -> " << message;
  }
}

TEST_F(ContentReadTest, ResourceFilesReadTypeFieldsAndTemplates) {
  // Resources are named without folder or extension; this one is read from
  // resources/Catalog/Things.json, the form the messages below use.
  ParsedResource parsed = library.PrepareResource("Catalog/Things");
  EXPECT_EQ(parsed.typeName, "TestCatalog");
  ASSERT_EQ(parsed.templates.size(), 1u);
  EXPECT_EQ(parsed.templates[0]->templateName, "coin");

  std::string broken = FailureOf([&] { library.PrepareResource("Catalog/Broken"); });
  EXPECT_EQ(
      broken.rfind("resources/Catalog/Broken.json at /fields/Entries/0/Name: expected a string", 0),
      0u)
      << broken;
  // The message gives both the file that was looked for and the name that was asked for.
  std::string missing = FailureOf([&] { library.PrepareResource("Catalog/Nothing"); });
  EXPECT_NE(missing.find("resources/Catalog/Nothing.json: no resource at \"Catalog/Nothing\""),
            std::string::npos)
      << missing;
  // Refused for the form of its path, not reported as a missing resource.
  std::string escape = FailureOf([&] { library.PrepareResource("../build"); });
  EXPECT_NE(escape.find("must be a relative path"), std::string::npos) << escape;
}

// An object tree `depth` generations deep through "children".
std::string ChildrenChain(int depth) {
  std::string s;
  // Starts at 1 because the leaf is itself a generation: depth 3 gives two wrappers around the
  // leaf. A wrapper adds two JSON levels, its object and its children array.
  for (int i = 1; i < depth; ++i) s += R"({"name": "n", "children": [)";
  s += R"({"name": "leaf"})";
  for (int i = 1; i < depth; ++i) s += "]}";
  return s;
}

// Wraps a 1 in depth pairs of open and close, so Nested(2, "[", "]") gives [[1]].
std::string Nested(int depth, const char* open, const char* close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "1";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST_F(ContentReadTest, DeepObjectTreesAreReadUpToTheLimitAndRefusedPastIt) {
  PreparedScene ok =
      library.PrepareSceneText(R"({"objects": [)" + ChildrenChain(256) + "]}", "inline", nullptr);
  ASSERT_EQ(ok.scene->objects.size(), 256u);
  EXPECT_EQ(ok.scene->objects.back().name, "leaf");
  // Parents come before their children in the list, so the leaf is at index 255 and its parent at
  // 254.
  EXPECT_EQ(ok.scene->objects.back().parent, 254);

  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // Two limits are at work: 256 generations of objects, and 1000 levels of JSON nesting. The chain
  // of 257 is 2 + 2 * 256 + 1 = 515 JSON levels deep, so it passes the second and meets the first.
  // The cases of 30,000 meet the nesting limit before the wrong field type or the unknown key is
  // looked at.
  const Case cases[] = {
      {"one past the object limit", R"({"objects": [)" + ChildrenChain(257) + "]}",
       "objects nested 257 levels deep through \"children\" (at most 256)"},
      {"30,000 generations", R"({"objects": [)" + ChildrenChain(30000) + "]}",
       "arrays and objects nested deeper than 1000 levels (at line 1, column "},
      {"30,000 arrays in a field",
       R"({"objects": [{"components": [{"type": "Mover", "fields": {"Items": )" +
           Nested(30000, "[", "]") + "}}]}]}",
       "arrays and objects nested deeper than 1000 levels"},
      {"30,000 objects under an unknown key",
       R"({"objects": [{"extra": )" + Nested(30000, R"({"a": )", "}") + "}]}",
       "arrays and objects nested deeper than 1000 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message =
        FailureOf([&] { library.PrepareSceneText(c.text, "deep.json", nullptr); });
    // Just the start is checked, because the place that follows is shortened. The failure output
    // is cut to 300 characters for the same reason: it could be very long if the limit on its
    // length broke.
    EXPECT_EQ(message.rfind("deep.json", 0), 0u) << message.substr(0, 300);
    EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 300);
    EXPECT_LT(message.size(), 600u) << "the place is cut, not spelled out 257 levels deep";
  }

  // Plain JSON is read up to 1000 levels; the value is then checked as usual.
  EXPECT_NO_THROW(ParseJsonText(Nested(999, "[", "]"), "plain.json"));
  // 999 levels pass and 1001 are refused; exactly 1000 is not tried here.
  std::string tooDeep = FailureOf([&] { ParseJsonText(Nested(1001, "[", "]"), "plain.json"); });
  EXPECT_EQ(tooDeep.rfind("plain.json: arrays and objects nested deeper than 1000 levels", 0), 0u)
      << tooDeep;
}

TEST_F(ContentReadTest, DeepTemplateIsRefusedNamingTheTemplateFile) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's directory.
  const fs::path root =
      fs::path(::testing::TempDir()) / ("tinwing-deep-template-" + std::to_string(::getpid()));
  fs::create_directories(root / "templates");
  // 300 generations are past the limit of 256. The temporary stream closes at the end of the
  // statement, so the file is complete before the library reads it.
  std::ofstream(root / "templates" / "tower.json") << ChildrenChain(300);
  ContentLibrary deep(registry, root.string(), "");
  const std::string scene =
      R"({"objects": [{"components": [{"type": "Mover", "fields": {"Target": {"template": "tower"}}}]}]})";
  std::string message = FailureOf([&] { deep.PrepareSceneText(scene, "inline", nullptr); });
  // The scene called "inline" asks for the template, but the fault lies in the template, so the
  // message has to start with that file and a pointer counted from its own root.
  EXPECT_EQ(message.rfind("templates/tower.json at /children/0/children/0/", 0), 0u) << message;
  EXPECT_NE(message.find("objects nested 257 levels deep"), std::string::npos) << message;
  // The checks above are non-fatal, so the directory is removed even when one of them fails.
  fs::remove_all(root);
}

// Whether `s` is well-formed UTF-8 with no control characters.
bool IsPrintableUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4,
    // and 0 marks a byte that cannot start a character. For 0xC3, b >> 5 is 6, so two bytes are
    // expected.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // The length test comes before the loop below, which would otherwise read past the end when a
    // character is split there.
    if (n == 0 || i + n > s.size() || b < 0x20 || b == 0x7F) return false;
    // The bytes after the lead must have 10 as their top two bits.
    for (int k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

TEST(ContentMessages, EchoedInputIsCutOnACharacterAndEscaped) {
  struct Case {
    const char* what;
    std::string input;
    // Counted in bytes of the text as shown, without the ellipsis. With a limit of 4, "abc" leaves
    // one byte for a two-byte character, so it is dropped whole; with 5, a four-character escape
    // after "abc" would end at 7 and is dropped too.
    std::size_t limit;
    std::string shown;
  };
  const std::string e = "\xC3\xA9";  // é, two bytes
  const Case cases[] = {
      {"plain text", "Speed", 200, "Speed"},
      {"valid UTF-8 kept", "caf" + e + " \xE2\x82\xAC \xF0\x9F\x98\x80", 200,
       "caf" + e + " \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"NUL and controls", std::string("a\0b\n\x1B\x7F", 6), 200, "a\\x00b\\x0A\\x1B\\x7F"},
      {"C1 control", "a\xC2\x85z", 200, "a\\xC2\\x85z"},
      {"lone continuation byte", "a\x80z", 200, "a\\x80z"},
      {"split character at the end", "ab\xC3", 200, "ab\\xC3"},
      {"overlong form", "\xC0\xAF", 200, "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", 200, "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 200, "\\xF4\\x90\\x80\\x80"},
      {"cut at the limit", std::string(250, 'x'), 200, std::string(200, 'x') + "\xE2\x80\xA6"},
      {"exactly the limit", std::string(200, 'x'), 200, std::string(200, 'x')},
      {"cut before a character that would cross it", "abc" + e, 4, "abc\xE2\x80\xA6"},
      {"cut before an escape that would cross it", std::string("abc\x01", 4), 5, "abc\xE2\x80\xA6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = EchoText(c.input, c.limit);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(IsPrintableUtf8(shown));
    // The ellipsis takes 3 bytes, so a text cut at 200 is 203 long and needs the wider limit to
    // pass uncut. It also shows that the backslash of an escape is not escaped again.
    EXPECT_EQ(EchoText(shown, c.limit + 3), shown) << "escaping twice changes nothing";
  }
}

TEST_F(ContentReadTest, MessagesAreTextWhateverTheFileHolds) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // found in the message
  };
  const Case cases[] = {
      // The parser's "last read" stops after the first byte of the two-byte character.
      {"a stray multi-byte character", "{\"objects\": [\xC3\xA9]}", "[\\xC3'"},
      {"a NUL inside a key", R"({"objects": [{"na\u0000me": 1}]})",
       "unknown key \"na\\x00me\" (an object has id"},
      {"a very long key", R"({"objects": [{")" + std::string(5000, 'k') + R"(": 1}]})",
       "kkk\xE2\x80\xA6\" (an object has id"},
      {"a control character in a type name",
       R"({"objects": [{"components": [{"type": "Mo\u001bver"}]}]})",
       "unknown component type \"Mo\\x1Bver\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message = FailureOf([&] { library.PrepareSceneText(c.text, "inline", nullptr); });
    // Checks the whole message, not just the echoed part, so text that comes from the JSON parser
    // has to be cleaned as well.
    EXPECT_TRUE(IsPrintableUtf8(message)) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    // The key of 5000 characters would break this bound if it were echoed in full.
    EXPECT_LT(message.size(), 1000u);
  }
}

TEST(ContentPaths, OnlyPlainRelativePathsAreSafe) {
  // Spaces and subfolders are allowed in a path.
  for (const char* ok : {"a.json", "audio/coin.wav", "Scriptable Objects/PlayerAirplanes"})
    EXPECT_TRUE(IsSafeRelativePath(ok)) << ok;
  // In order: empty, absolute, a step up at the start, a step up that leaves after going down, an
  // empty segment, a dot segment, a backslash, and a trailing slash that names no file.
  for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "./a", "a\\b", "a/"})
    EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
}

}  // namespace
}  // namespace tinwing::content
