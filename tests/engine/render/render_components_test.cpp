// The render components' CPU side, headless: materials per renderer, particles, effect helpers,
// the chase camera, and the asset loaders (good files, and bad ones named in the error).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/asset_loaders.h"
#include "harness/harness.h"
#include "platform/render.h"

namespace tinwing {
namespace {

namespace fs = std::filesystem;

// Sets up one original and two copies, changes the material through one copy's renderer, and then
// reads all three back. The change must show on that copy alone.
TEST(Material, ChangesThroughOneRendererStayOnIt) {
  Harness h;
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Orig", "components": [
      {"type": "MeshRenderer", "fields": {"primitive": "Sphere", "material": {"_Color": [1, 0, 0, 1], "mode": "Transparent"}}},
      {"type": "LineRenderer", "fields": {"material": {"_TintColor": [0.2, 0.2, 0.2, 0.2]}}}]}
  ]})"))
      << h.lastError();
  SceneObject& orig = *h.Find("Orig");
  SceneObject& a = h.world().Copy(orig);
  SceneObject& b = h.world().Copy(orig);
  auto* ra = a.Get<MeshRenderer>();
  auto* rb = b.Get<MeshRenderer>();
  // Copies carry the content's material.
  EXPECT_EQ(ra->primitive, PrimitiveMesh::Sphere);
  EXPECT_EQ(rb->sharedMaterial().color, Color(1, 0, 0, 1));
  EXPECT_EQ(rb->sharedMaterial().mode, MaterialMode::Transparent);
  // Compares the contents of the two materials. It says nothing about whether both renderers hold
  // the same object.
  EXPECT_TRUE(ra->sharedMaterial() == rb->sharedMaterial());

  // The version must differ after a change, so whoever keeps something derived from the material
  // can notice. By how much it moves is not fixed here.
  const uint32_t before = ra->materialVersion();
  EXPECT_TRUE(ra->material().SetColor("_Color", Color(0, 1, 0, 1)));
  EXPECT_NE(ra->materialVersion(), before);
  // Reading through sharedMaterial gives the renderer's own changed colour, green, while the other
  // copy and the original below stay red.
  EXPECT_EQ(ra->sharedMaterial().GetColor("_Color"), Color(0, 1, 0, 1));
  EXPECT_EQ(rb->sharedMaterial().color, Color(1, 0, 0, 1));
  EXPECT_EQ(orig.Get<MeshRenderer>()->sharedMaterial().color, Color(1, 0, 0, 1));

  // The trail's way of setting its tint, in 8-bit channels.
  a.Get<LineRenderer>()->material().SetColor32("_TintColor", 128, 128, 128, 51);
  // 51 of 255 is 0.2, the alpha the content started with. The red channel of this copy went to 128
  // of 255, about 0.5, so the check on the other copy looks at red, where a leaked change would
  // show.
  EXPECT_NEAR(a.Get<LineRenderer>()->sharedMaterial().GetColor("_TintColor").a, 0.2f, 1e-6f);
  EXPECT_NEAR(b.Get<LineRenderer>()->sharedMaterial().GetColor("_TintColor").r, 0.2f, 1e-6f);

  // Unknown property names change nothing.
  Material m;
  // A misspelt property is reported by the return value only. Reading it gives white, and the
  // material still equals a default one.
  EXPECT_FALSE(m.SetColor("_Colour", Color::Black()));
  EXPECT_FALSE(m.HasColor("_Colour"));
  EXPECT_EQ(m.GetColor("_Colour"), Color::White());
  EXPECT_TRUE(m == Material{});
}

TEST(Particles, BurstFallFadeAndReenable) {
  Harness h;
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Boom", "position": [0, 10, 0], "components": [{"type": "ParticleEmitter", "fields": {
      "burstCount": 25, "speed": 0, "speedVariation": 0, "lifetime": 1, "gravity": 9.81, "seed": 3,
      "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0], "startSize": 1, "endSize": 0}}]}
  ]})"))
      << h.lastError();
  auto* e = h.Find("Boom")->Get<ParticleEmitter>();
  // The burst comes with enabling the emitter on load, so all 25 particles are there before the
  // first frame.
  EXPECT_EQ(e->aliveCount(), 25);
  h.Step(30);  // half a second: falling, half faded
  ASSERT_EQ(e->aliveCount(), 25);
  for (const auto& p : e->particles()) {
    // Free fall over 0.5 s is 0.5 * 9.81 * 0.25, about 1.23 units. The factor 0.8 leaves room for
    // stepping by frames, so each particle must be below about 9.02. With speed 0, gravity alone
    // moves them.
    EXPECT_LT(p.position.y, 10 - 0.5f * 9.81f * 0.25f * 0.8f);
    // Alpha runs in a straight line from 1 to 0 over a particle's own lifetime. Lifetimes vary
    // within a burst, so the expected value is worked out from each one's age and lifetime, not
    // from the clock.
    EXPECT_NEAR(e->ColorOf(p).a, 1 - p.age / p.lifetime, 1e-5f);
  }
  // Ninety frames in all make 1.5 s, which is beyond the longest lifetime.
  h.Step(60);  // past every lifetime (at most 1.25 s)
  EXPECT_EQ(e->aliveCount(), 0);

  // Every re-enable bursts again; disabling drops what is alive.
  e->SetEnabled(false);
  e->SetEnabled(true);
  EXPECT_EQ(e->aliveCount(), 25);
  e->SetEnabled(false);
  EXPECT_EQ(e->aliveCount(), 0);

  // A paused game freezes effects.
  e->SetEnabled(true);
  h.world().time().SetTimeScale(0);
  // A copy of the position, as the particle itself may change during the steps. The comparison
  // below is exact, because with a time scale of 0 there must be no movement at all.
  const Vec3 p0 = e->particles()[0].position;
  h.Step(10);
  EXPECT_EQ(e->particles()[0].position, p0);
}

// Equal seeds must give the same velocities bit for bit, so a burst can be repeated. The third
// emitter has a lifetime of 10 s, so none of its particles die during the test and the counts
// depend on burst, rate and cap alone.
TEST(Particles, SameSeedSameBurstAndCapRespected) {
  Harness h;
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "A", "components": [{"type": "ParticleEmitter", "fields": {"seed": 11, "burstCount": 8}}]},
    {"name": "B", "components": [{"type": "ParticleEmitter", "fields": {"seed": 11, "burstCount": 8}}]},
    {"name": "Capped", "components": [{"type": "ParticleEmitter", "fields": {
      "burstCount": 5, "rate": 100, "lifetime": 10, "maxParticles": 20}}]}
  ]})"))
      << h.lastError();
  const auto& a = h.Find("A")->Get<ParticleEmitter>()->particles();
  const auto& b = h.Find("B")->Get<ParticleEmitter>()->particles();
  // Has to stop the test when it fails, since the loop below uses one size to index both lists.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].velocity, b[i].velocity);
  auto* capped = h.Find("Capped")->Get<ParticleEmitter>();
  h.Step(6);  // 0.1 s at 100/s: ten more
  // The burst of 5 plus ten from the rate.
  EXPECT_EQ(capped->aliveCount(), 15);
  // One more second would bring a hundred particles, and the cap stops the count at 20.
  h.Step(60);
  EXPECT_EQ(capped->aliveCount(), 20);
}

// At 3e38 a second, one frame is owed about 5e36 particles. Converting such a float to int is
// undefined in C++, so the emitter has to limit the number before it becomes an int.
TEST(Particles, RateTooLargeForAnIntFillsTheCap) {
  Harness h;
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Flood", "components": [{"type": "ParticleEmitter", "fields": {
      "rate": 3e38, "lifetime": 10, "maxParticles": 50}}]}
  ]})"))
      << h.lastError();
  auto* flood = h.Find("Flood")->Get<ParticleEmitter>();
  // Looks after each of three frames, since a count that is right in the first could still go
  // wrong in a later one.
  for (int frame = 1; frame <= 3; ++frame) {
    h.Step();
    EXPECT_EQ(flood->aliveCount(), 50) << "frame " << frame;
  }
}

// Values that make no sense together or alone fail the load, and the error names the field. A
// lifetime of 0 would leave the fade dividing by zero, and a far clip of 1 lies in front of a near
// clip of 5.
TEST(Particles, BadFieldsAreAContentError) {
  Harness h;
  EXPECT_FALSE(h.LoadSceneText(R"({"objects": [{"name": "P", "components": [
    {"type": "ParticleEmitter", "fields": {"lifetime": 0}}]}]})"));
  EXPECT_NE(h.lastError().find("lifetime"), std::string::npos) << h.lastError();
  EXPECT_FALSE(h.LoadSceneText(R"({"objects": [{"name": "C", "components": [
    {"type": "Camera", "fields": {"nearClip": 5, "farClip": 1}}]}]})"));
  EXPECT_NE(h.lastError().find("farClip"), std::string::npos) << h.lastError();
}

TEST(DestroyAfter, RemovesItsObjectAfterGameTime) {
  Harness h;
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Fx", "components": [{"type": "DestroyAfter", "fields": {"seconds": 0.5}}]}]})"));
  // A Ref turns false once its object is destroyed, whereas a plain pointer would be left dangling
  // and could not be asked.
  Ref<SceneObject> fx(h.Find("Fx"));
  // The two steps end at 0.45 s and 0.55 s, on either side of the half second.
  h.StepSeconds(0.45f);
  EXPECT_TRUE(fx);
  h.StepSeconds(0.1f);
  EXPECT_FALSE(fx);
}

// The plane is both turned by 30 degrees and banked by 45, so a camera that took over its whole
// rotation would be seen at once. Neither camera names a target in its fields; the plane carries
// the Player tag.
TEST(CameraFollow, FollowsWithoutTakingTheTargetsRoll) {
  Harness h;
  ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
    {"name": "Plane", "tag": "Player", "position": [5, 2, 40], "rotation": [0, 30, 45]},
    {"name": "Cam", "components": [
      {"type": "Camera"},
      {"type": "CameraFollow", "fields": {"offset": [0, 3, -10], "lookOffset": [0, 0, 0], "smoothing": 0}}]},
    {"name": "Chase", "components": [
      {"type": "CameraFollow", "fields": {"offset": [0, 0, -10], "smoothing": 0, "followHeading": true}}]}
  ]})"))
      << h.lastError();
  h.Step(1);
  Transform& cam = h.Find("Cam")->transform();
  const Vec3 target{5, 2, 40};
  // Without followHeading the offset is added along the world's axes, giving (5, 5, 30) whatever
  // way the plane points. Smoothing 0 puts the camera there within the one frame.
  EXPECT_LT(Distance(cam.position(), target + Vec3{0, 3, -10}), 1e-3f);
  EXPECT_NEAR(cam.right().y, 0, 1e-4f);  // level: no roll
  // With a zero lookOffset the camera looks straight at the plane. The limit allows an error of
  // about 0.8 degrees.
  EXPECT_GT(Dot(cam.forward(), Normalize(target - cam.position())), 0.9999f);
  // Heading only: the offset turns with the target's yaw (30 degrees), not its bank.
  const Vec3 behind = FromEuler({0, 30, 0}) * Vec3{0, 0, -10};
  // Turned by 30 degrees, the 10 units behind the plane become about 8.66 back and 5 to the side,
  // with no change in height, which the bank would have caused.
  EXPECT_LT(Distance(h.Find("Chase")->transform().position(), target + behind), 1e-3f);

  // Eased: a moved target is approached, not jumped to; a lost target leaves the camera still.
  h.Find("Cam")->Get<CameraFollow>()->smoothing = 5;
  // Moves the camera's goal from z 30 to z 50. After one eased frame it must be strictly between
  // the two.
  h.Find("Plane")->transform().SetPosition({5, 2, 60});
  h.Step(1);
  const float z = cam.position().z;
  EXPECT_GT(z, 30);
  EXPECT_LT(z, 50);
  // An inactive target counts as lost. The position must then stay exactly the same, without
  // easing on towards the last goal.
  h.Find("Plane")->SetActive(false);
  h.Step(3);
  EXPECT_EQ(cam.position().z, z);
}

// --- Asset loaders ---

TEST(RenderAssets, MissingFilesFailTheLoadNamingTheFile) {
  struct Case {
    const char* component;
    const char* path;
  };
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "fields": {"model": {"asset": "models/no_such_model.obj"}}})",
       "models/no_such_model.obj"},
      {R"({"type": "MeshRenderer", "fields": {"material": {"_MainTex": {"asset": "textures/no_such.png"}}}})",
       "textures/no_such.png"},
      {R"({"type": "Text", "fields": {"font": {"asset": "fonts/no_such.ttf"}}})",
       "fonts/no_such.ttf"},
  };
  for (const Case& c : cases) {
    // A new harness for each case, so the error read below can only come from this load.
    Harness h;
    EXPECT_FALSE(h.LoadSceneText(std::string(R"({"objects": [{"name": "X", "components": [)") +
                                 c.component + "]}]}"));
    EXPECT_NE(h.lastError().find(c.path), std::string::npos) << h.lastError();
  }
}

TEST(RenderAssets, CorruptFilesAreRefusedWithTheFileNamed) {
  const fs::path dir =
      fs::temp_directory_path() / ("tinwing-render-assets-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary and closes at the end of its statement, so the bytes are on disk
  // before the path is handed to a loader.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  std::string error;
  const std::string badObj = write("bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 7\n");
  EXPECT_FALSE(LoadObjFile(badObj, error));
  EXPECT_NE(error.find(badObj + ":3"), std::string::npos) << error;
  // Every line here is valid, but a model without faces has nothing to draw. The error concerns
  // the whole file, so only the name is checked.
  const std::string noFaces = write("empty.obj", "# nothing\nv 1 2 3\n");
  EXPECT_FALSE(LoadObjFile(noFaces, error));
  EXPECT_NE(error.find(noFaces), std::string::npos) << error;
  const std::string badNumber = write("nan.obj", "v 0 zero 0\n");
  EXPECT_FALSE(LoadObjFile(badNumber, error));
  EXPECT_NE(error.find(":1"), std::string::npos) << error;
  // The eight signature bytes are right and the rest is junk, so looking at the signature alone
  // would not catch it.
  const std::string badPng = write("bad.png", "\x89PNG\r\n\x1a\nnot really");
  EXPECT_FALSE(LoadImageFile(badPng, error));
  EXPECT_NE(error.find(badPng), std::string::npos) << error;
  const std::string badFont = write("bad.ttf", "GIF89a");
  EXPECT_FALSE(LoadFontFile(badFont, error));
  EXPECT_NE(error.find(badFont), std::string::npos) << error;
  // The counterpart to the refusals: a real font must load, or a loader that refused everything
  // would pass. This needs the font installed at that path.
  EXPECT_TRUE(LoadFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error)) << error;
  fs::remove_all(dir);
}

TEST(RenderAssets, ObjIsMirroredIntoTheWorldFrameWithOutwardWinding) {
  // A right-handed unit cube as exporters write it: counter-clockwise quads seen from outside,
  // some faces through negative indices, texture coordinates counted from the bottom.
  const char* obj = R"(o cube
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 2/2 3/3 4/4
f 6 5 8 7
f 5 1 4 8
f 2 6 7 3
f -5 -6 -2 -1
f 5 6 2 1
)";
  std::string error;
  auto mesh = ParseObj(obj, "cube.obj", error);
  ASSERT_TRUE(mesh) << error;
  // Six quads split into two triangles each. A negative index counts back from the newest vertex,
  // so -5 -6 -2 -1 with eight vertices means 4 3 7 8, the top face.
  EXPECT_EQ(mesh->triangleCount(), 12u);
  // The cube is centred on the origin, so a triangle's centre also points outwards and a positive
  // dot product means outward winding. Negating z alone would turn every triangle inwards, so the
  // loader has to reverse the corner order as well.
  for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
    const Vec3 a = mesh->positions[mesh->indices[i]], b = mesh->positions[mesh->indices[i + 1]],
               c = mesh->positions[mesh->indices[i + 2]];
    const Vec3 centre = (a + b + c) / 3.0f;
    EXPECT_GT(Dot(Cross(b - a, c - a), centre), 0) << "triangle " << i / 3 << " faces inwards";
    // Normals were computed from the faces, so they point out as well.
    EXPECT_GT(Dot(mesh->normals[mesh->indices[i]], centre), 0);
  }
  // The exported +z face (front, towards the viewer in the exporter) is now at world -z.
  EXPECT_FLOAT_EQ(mesh->positions[0].z, -0.5f);
  // The file's first texture coordinate is (0, 0) at the bottom, so v becomes 1 - 0 = 1.
  EXPECT_FLOAT_EQ(mesh->uvs[0].y, 1.0f);  // bottom-left texel row counts from the top here
  EXPECT_EQ(mesh->boundsMin, Vec3(-0.5f, -0.5f, -0.5f));
}

TEST(RenderAssets, PrimitivesAreClosedAndWoundOutwards) {
  for (PrimitiveMesh p :
       {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder, PrimitiveMesh::Capsule,
        PrimitiveMesh::Torus, PrimitiveMesh::Plane, PrimitiveMesh::Quad}) {
    auto mesh = PrimitiveMeshData(p);
    ASSERT_TRUE(mesh);
    ASSERT_GT(mesh->triangleCount(), 0u);
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
      const uint32_t ia = mesh->indices[i], ib = mesh->indices[i + 1], ic = mesh->indices[i + 2];
      const Vec3 face = Cross(mesh->positions[ib] - mesh->positions[ia],
                              mesh->positions[ic] - mesh->positions[ia]);
      // The three corner normals are summed because on round shapes each differs from the flat
      // face. The product must be above 0, so a triangle with no area, as could arise at a
      // sphere's pole, fails too.
      EXPECT_GT(Dot(face, mesh->normals[ia] + mesh->normals[ib] + mesh->normals[ic]), 0)
          << EnumNames<PrimitiveMesh>::names[static_cast<int>(p)];
    }
  }
  EXPECT_EQ(PrimitiveMeshData(PrimitiveMesh::None), nullptr);
  // Compares pointers, so asking twice must give the same shared mesh and not a second one built
  // alike.
  EXPECT_EQ(PrimitiveMeshData(PrimitiveMesh::Cube), PrimitiveMeshData(PrimitiveMesh::Cube));
  EXPECT_EQ(PrimitiveMeshData(PrimitiveMesh::Quad)->normals[0], Vec3(0, 0, -1));
}

}  // namespace
}  // namespace tinwing
