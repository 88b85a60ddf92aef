// The placement clip player: looping spin, a bob relative to where the object stands, clips that
// run once, stopping, pausing, and clips read from content.
#include "platform/animation.h"
#include "engine/core/core_fixture.h"

namespace tinwing::test {
namespace {

AnimationClip Spin() {
  AnimationClip c;
  c.name = "spin";
  c.rotation = {{0, {0, 0, 0}}, {1, {0, 360, 0}}};
  return c;
}

AnimationClip Bob() {
  AnimationClip c;
  c.name = "bob";
  c.wrap = AnimationWrap::Once;
  c.position = {{0, {0, 0, 0}}, {0.5f, {0, 1, 0}}, {1, {0, 0, 0}}};
  return c;
}

TEST(AnimationTrack, SamplesLinearlyAndHoldsTheEnds) {
  std::vector<AnimationKey> keys = {{1, {0, 0, 0}}, {3, {4, 0, 0}}};
  EXPECT_EQ(SampleTrack(keys, 0).x, 0);
  EXPECT_EQ(SampleTrack(keys, 2).x, 2);
  EXPECT_EQ(SampleTrack(keys, 9).x, 4);
  EXPECT_EQ(SampleTrack({}, 1), Vec3());
}

TEST_F(CoreTest, AnimationPlaysClipsOnItsPlacement) {
  SceneObject& coin = graph().NewObject("Coin");
  coin.transform().SetLocalPosition({5, 2, 0});
  Animation& anim = *coin.Add<Animation>();
  anim.clips = {Spin(), Bob()};
  Frame(0);  // starts: plays the first clip from 0
  EXPECT_TRUE(anim.IsPlaying("spin"));
  EXPECT_NEAR(coin.transform().localEulerAngles().y, 0, 1e-3);
  Frame(0.25f);  // 0.25 s into the spin
  EXPECT_NEAR(coin.transform().localEulerAngles().y, 90, 1e-3);
  Frame(1.0f);  // loops: 1.25 s is 0.25 s into the next turn
  EXPECT_NEAR(coin.transform().localEulerAngles().y, 90, 1e-3);

  // Pausing the game holds the pose.
  world().time().SetTimeScale(0);
  Frame(0.5f);
  EXPECT_NEAR(coin.transform().localEulerAngles().y, 90, 1e-3);
  world().time().SetTimeScale(1);

  // The bob is an offset from where the coin stands, and ends on its last key.
  anim.Play("bob");
  Frame(0.5f);
  EXPECT_NEAR(coin.transform().localPosition().y, 3, 1e-4);
  EXPECT_NEAR(coin.transform().localPosition().x, 5, 1e-4);
  Frame(0.75f);
  EXPECT_FALSE(anim.IsPlaying());
  EXPECT_NEAR(coin.transform().localPosition().y, 2, 1e-4);

  // Stop keeps the pose; an unknown clip changes nothing.
  anim.Play("spin");
  Frame(0.125f);
  anim.Stop();
  Vec3 held = coin.transform().localEulerAngles();
  Frame(0.25f);
  EXPECT_EQ(coin.transform().localEulerAngles(), held);
  anim.Play("nope");
  EXPECT_FALSE(anim.IsPlaying());
}

TEST_F(CoreTest, CopiesPlayTheTemplatesClipsAndChangeOnlyTheirOwn) {
  SceneObject& original = graph().NewObject("CoinTemplate", nullptr, /*asTemplate=*/true);
  original.Add<Animation>()->clips = {Spin()};
  const Animation& source = *original.Get<Animation>();
  SceneObject& a = world().Copy(original, Vec3{}, Quat::Identity());
  SceneObject& b = world().Copy(original, Vec3{}, Quat::Identity());
  Animation& animA = *a.Get<Animation>();
  Animation& animB = *b.Get<Animation>();
  EXPECT_TRUE(animA.clips.SharesWith(source.clips));
  EXPECT_TRUE(animB.clips.SharesWith(source.clips));

  // One copy spins twice as fast: the template and the other copy still turn at its pace.
  animB.clips.Edit()[0].speed = 2;
  EXPECT_EQ(source.clips[0].speed, 1);
  EXPECT_TRUE(animA.clips.SharesWith(source.clips));
  Frame(0);
  Frame(0.125f);
  EXPECT_NEAR(a.transform().localEulerAngles().y, 45, 1e-3);
  EXPECT_NEAR(b.transform().localEulerAngles().y, 90, 1e-3);

  // A copy made after the change is made from the template, not from the changed copy.
  SceneObject& c = world().Copy(original, Vec3{}, Quat::Identity());
  EXPECT_EQ(c.Get<Animation>()->clips[0].speed, 1);
}

TEST_F(CoreTest, AnimationClipsComeFromContent) {
  std::string error;
  ASSERT_TRUE(
      engine_.LoadSceneFromText(R"({"objects":[{"name":"Coin","position":[0,1,0],"components":[
      {"type":"Animation","fields":{"clips":[{"name":"bob","wrap":"PingPong",
        "position":[{"time":0,"value":[0,0,0]},{"time":1,"value":[0,2,0]}]}]}},
      {"type":"NavigationAgent","fields":{"speed":2}},
      {"type":"AnimationStateMachine"}]}]})",
                                "Test", 3, error))
      << error;
  SceneObject* coin = world().Find("Coin");
  ASSERT_NE(coin, nullptr);
  Frame(0);
  Frame(1.5f);  // ping-pong: 1.5 s is halfway back
  EXPECT_NEAR(coin->transform().localPosition().y, 2, 1e-4);
  EXPECT_EQ(coin->Get<NavigationAgent>()->speed, 2);
  coin->Get<AnimationStateMachine>()->Stop();
  EXPECT_FALSE(coin->Get<AnimationStateMachine>()->playing());

  // Keys out of order are a content error naming the field.
  EXPECT_FALSE(engine_.LoadSceneFromText(
      R"({"objects":[{"name":"Bad","components":[{"type":"Animation","fields":{
      "clips":[{"name":"x","position":[{"time":1,"value":[0,0,0]},{"time":0.5,"value":[0,0,0]}]}]}}]}]})",
      "Bad", 3, error));
  EXPECT_NE(error.find("clips"), std::string::npos) << error;
}

}  // namespace
}  // namespace tinwing::test
