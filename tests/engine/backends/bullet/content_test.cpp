// Physics components from scene files: fields by name, and bad values refused with the field named.
#include "engine/backends/bullet/physics_fixture.h"

namespace tinwing::test {
namespace {

using PhysicsContentTest = PhysicsTest;

TEST_F(PhysicsContentTest, SceneBodiesFallOntoSceneColliders) {
  // Ground is unscaled in y, so its top is at 0.5; the x scale of 2 stretches it to x = 10, well
  // past Pill at x = 5. Pill gives no useGravity and still has to fall, so it relies on the
  // field's default. Zone's centre offset puts the trigger at y = 1, in Ball's path.
  ASSERT_TRUE(h.LoadSceneText(R"({"objects":[
    {"name":"Ground","position":[0,0,0],"scale":[2,1,2],
     "components":[{"type":"BoxCollider","fields":{"size":[10,1,10]}}]},
    {"name":"Ball","position":[0,3,0],
     "components":[{"type":"SphereCollider","fields":{"radius":0.25}},
                   {"type":"RigidBody","fields":{"mass":2,"drag":0.1,"useGravity":true}}]},
    {"name":"Pill","position":[5,3,0],
     "components":[{"type":"CapsuleCollider","fields":{"radius":0.5,"height":3,"direction":"Z"}},
                   {"type":"RigidBody","fields":{"lockRotationX":true,"lockRotationY":true,"lockRotationZ":true}}]},
    {"name":"Zone","position":[0,5,0],
     "components":[{"type":"BoxCollider","fields":{"isTrigger":true,"center":[0,-4,0]}}]}
  ]})"))
      << h.lastError();
  Seconds(3);
  const SceneObject* ball = h.Find("Ball");
  const SceneObject* pill = h.Find("Pill");
  ASSERT_TRUE(ball && pill);
  // Ground's top at 0.5 plus the radius of 0.25. A solid Zone would have held the ball higher up.
  EXPECT_NEAR(ball->transform().position().y, 0.75f, 0.03f);
  // Lying along z, the capsule rests on its side: its centre one radius above the ground.
  EXPECT_NEAR(pill->transform().position().y, 1.0f, 0.03f);
  // Mass alters neither the fall nor the resting height, so it has to be read back.
  EXPECT_EQ(ball->Get<RigidBody>()->mass(), 2);
  EXPECT_TRUE(h.Find("Zone")->Get<Collider>()->isTrigger);
}

TEST_F(PhysicsContentTest, BadValuesAreRefusedNamingTheField) {
  struct Case {
    const char* component;
    const char* field;
  };
  // One bad value per entry, so the error can only be about that field. Zero is refused for sizes,
  // radii and mass; for drag only a negative value is tried.
  const Case cases[] = {
      {R"({"type":"BoxCollider","fields":{"size":[1,0,1]}})", "size"},
      {R"({"type":"BoxCollider","fields":{"size":[1,1,-2]}})", "size"},
      {R"({"type":"SphereCollider","fields":{"radius":0}})", "radius"},
      {R"({"type":"CapsuleCollider","fields":{"height":-1}})", "height"},
      {R"({"type":"CapsuleCollider","fields":{"radius":0}})", "radius"},
      {R"({"type":"RigidBody","fields":{"mass":-1}})", "mass"},
      {R"({"type":"RigidBody","fields":{"mass":0}})", "mass"},
      {R"({"type":"RigidBody","fields":{"drag":-0.5}})", "drag"},
  };
  for (const Case& c : cases) {
    const std::string scene =
        std::string(R"({"objects":[{"name":"Bad","components":[)") + c.component + "]}]}";
    EXPECT_FALSE(h.LoadSceneText(scene)) << c.component;
    EXPECT_NE(h.lastError().find(c.field), std::string::npos) << h.lastError();
    // The wording of a range error, which tells a refused value from an unknown field or broken
    // JSON.
    EXPECT_NE(h.lastError().find("must be"), std::string::npos) << h.lastError();
  }
}

}  // namespace
}  // namespace tinwing::test
