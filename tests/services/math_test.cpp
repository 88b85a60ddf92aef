#include <gtest/gtest.h>

#include <algorithm>

#include "platform/math.h"

namespace tinwing {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(EulerConvention, SingleAxesMoveTheAirplaneAsAPilotExpects) {
  // +x lowers the nose, +y turns the nose right, +z lifts the right wing.
  ExpectNear(FromEuler({90, 0, 0}) * Vec3::Forward(), {0, -1, 0});
  ExpectNear(FromEuler({0, 90, 0}) * Vec3::Forward(), {1, 0, 0});
  ExpectNear(FromEuler({0, 0, 90}) * Vec3::Right(), {0, 1, 0});
  // Small angles: the nose dips and the right wing rises, not the other way round.
  EXPECT_LT((FromEuler({10, 0, 0}) * Vec3::Forward()).y, 0);
  EXPECT_GT((FromEuler({0, 0, 10}) * Vec3::Right()).y, 0);
}

TEST(EulerConvention, AppliesZThenXThenY) {
  const Vec3 v{0.3f, -0.7f, 1.1f};
  const Vec3 stepwise = AngleAxis(40, Vec3::Up()) *
                        (AngleAxis(30, Vec3::Right()) * (AngleAxis(50, Vec3::Forward()) * v));
  ExpectNear(FromEuler({30, 40, 50}) * v, stepwise);
}

TEST(EulerConvention, RoundTripTable) {
  struct Case {
    Vec3 in;
    Vec3 canonical;  // what ToEuler must return (angles in [0, 360))
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-30, 0, 0}, {330, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, -45}, {0, 0, 315}},
      {{45, 180, 350}, {45, 180, 350}},
      {{300, 10, 200}, {300, 10, 200}},
      {{89, 359, 1}, {89, 359, 1}},
      {{720, 370, -360}, {0, 10, 0}},
      {{0, -1e-5f, 0}, {0, 0, 0}},
      // x beyond +-90 has an equivalent triple with x inside it.
      {{180, 0, 0}, {0, 180, 180}},
      {{120, 30, 0}, {60, 210, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << c.in.x << "," << c.in.y << "," << c.in.z);
    const Vec3 out = ToEuler(FromEuler(c.in));
    for (float a : {out.x, out.y, out.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
    EXPECT_NEAR(DeltaAngle(out.x, c.canonical.x), 0, 0.01f);
    EXPECT_NEAR(DeltaAngle(out.y, c.canonical.y), 0, 0.01f);
    EXPECT_NEAR(DeltaAngle(out.z, c.canonical.z), 0, 0.01f);
  }
}

TEST(EulerConvention, NoseStraightDownStillRoundTripsTheRotation) {
  for (Vec3 in : {Vec3{90, 30, 20}, Vec3{-90, 10, 0}, Vec3{270, 0, 45}}) {
    const Quat q = FromEuler(in);
    EXPECT_LT(AngleBetween(FromEuler(ToEuler(q)), q), 0.05f);
  }
}

TEST(Rotations, FromToTakesFromOntoTo) {
  const std::pair<Vec3, Vec3> cases[] = {
      {{0, 0, 1}, {1, 0, 0}},  {{0, 0, 2}, {0, 3, 0}},  {{1, 2, 3}, {-3, 1, 0.5f}},
      {{0, 0, 1}, {0, 0, 5}},  {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}},
      {{0, 1, 0}, {0, -1, 0}},
  };
  for (const auto& [from, to] : cases) {
    const Quat q = FromToRotation(from, to);
    ExpectNear(q * Normalize(from), Normalize(to));
    EXPECT_NEAR(Dot(q, q), 1.0f, 1e-4f);
  }
  EXPECT_EQ(FromToRotation(Vec3::Zero(), {1, 0, 0}), Quat::Identity());
}

TEST(Rotations, LookRotationPointsForwardWithoutRoll) {
  for (Vec3 dir :
       {Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{1, 1, 1}, Vec3{-2, -1, 0.5f}}) {
    const Quat q = LookRotation(dir);
    ExpectNear(q * Vec3::Forward(), Normalize(dir));
    EXPECT_NEAR((q * Vec3::Right()).y, 0.0f, 1e-4f);  // wings level
    EXPECT_GT((q * Vec3::Up()).y, 0.0f);              // not upside down
  }
  ExpectNear(LookRotation({0, 5, 0}) * Vec3::Forward(), {0, 1, 0});  // along up: no roll defined
  EXPECT_EQ(LookRotation(Vec3::Zero()), Quat::Identity());
}

TEST(Rotations, NlerpClampsAndTakesTheShorterArc) {
  const Quat a = Quat::Identity();
  const Quat b = AngleAxis(90, Vec3::Up());
  EXPECT_LT(AngleBetween(Nlerp(a, b, -1), a), 0.01f);
  EXPECT_LT(AngleBetween(Nlerp(a, b, 2), b), 0.01f);
  EXPECT_NEAR(AngleBetween(Nlerp(a, b, 0.5f), a), 45.0f, 0.01f);
  // The same rotation with the opposite sign must not take the long way round.
  const Quat negB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_NEAR(AngleBetween(Nlerp(a, negB, 0.5f), a), 45.0f, 0.01f);
  ExpectNear(Nlerp(a, negB, 0.5f) * Vec3::Forward(), Nlerp(a, b, 0.5f) * Vec3::Forward());
}

TEST(Matrices, TrsInverseUndoesTrs) {
  const Mat4 m = TRS({3, -2, 7}, FromEuler({20, 130, -40}), {2, 0.5f, 3});
  const Mat4 inv = Inverse(m);
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-5, 0.25f, 9}}) {
    ExpectNear(TransformPoint(inv, TransformPoint(m, p)), p);
  }
  const Mat4 product = m * inv;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(product.m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
  // Directions ignore translation but follow rotation and scale.
  ExpectNear(TransformDirection(TRS({5, 5, 5}, FromEuler({0, 90, 0}), {2, 2, 2}), {0, 0, 1}),
             {2, 0, 0});
}

TEST(Matrices, SingularInverseIsIdentity) {
  const Mat4 flat = TRS({1, 2, 3}, Quat::Identity(), {1, 0, 1});
  const Mat4 inv = Inverse(flat);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(inv.m[c][r], c == r ? 1.0f : 0.0f);
  // Small but regular scales still invert.
  const Mat4 tiny = TRS({}, Quat::Identity(), {0.001f, 0.001f, 0.001f});
  ExpectNear(TransformPoint(Inverse(tiny), {0.001f, 0, 0}), {1, 0, 0});
}

TEST(Matrices, PlacementsFarFromTheOriginStillInvert) {
  // The camera's view is the inverse of its placement; along the corridor it flies thousands of
  // units out. A point just ahead of it must come out just ahead, not as the identity's fallback.
  struct Case {
    Vec3 position;
    Vec3 angles;
    Vec3 scale;
  } cases[] = {
      {{0, 5, 1000}, {10, 0, 0}, {1, 1, 1}},
      {{3, 12, 25000}, {-5, 20, 3}, {1, 1, 1}},
      {{-40, 2, 100000}, {0, 0, 0}, {0.01f, 0.01f, 0.01f}},
      {{8000, -300, 8000}, {30, 200, -15}, {4, 0.5f, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.position.z);
    const Mat4 placement = TRS(c.position, FromEuler(c.angles), c.scale);
    const Mat4 view = Inverse(placement);
    const Vec3 local{0.5f, -0.25f, 100};
    const Vec3 world = TransformPoint(placement, local);
    // Float world positions this far out keep about 1e-7 of their size.
    const float tolerance = 1e-6f * c.position.Length() / std::min(c.scale.x, 1.0f) + 1e-3f;
    ExpectNear(TransformPoint(view, world), local, tolerance);
  }
}

TEST(Matrices, PerspectiveAndLookAtAreLeftHandedWithGlDepth) {
  const Mat4 proj = Perspective(60, 16.0f / 9.0f, 0.5f, 100);
  EXPECT_NEAR(TransformPoint(proj, {0, 0, 0.5f}).z, -1.0f, 1e-4f);
  EXPECT_NEAR(TransformPoint(proj, {0, 0, 100}).z, 1.0f, 1e-4f);
  const Mat4 view = LookAtLH({0, 10, -10}, {0, 0, 0}, Vec3::Up());
  ExpectNear(TransformPoint(view, {0, 0, 0}), {0, 0, std::sqrt(200.0f)});
  EXPECT_GT(TransformPoint(view, {1, 0, 0}).x, 0);  // world right stays screen right
}

TEST(Angles, DeltaAngleAndRepeat) {
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 540), 180);
  EXPECT_FLOAT_EQ(Repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(Repeat(725, 360), 5);
  EXPECT_FLOAT_EQ(Repeat(3, 0), 0);
}

}  // namespace
}  // namespace tinwing
