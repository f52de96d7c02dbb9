/*
 * Checks how a world hands out services and what it takes from its platform settings. A service is
 * built on the first request and the same instance is returned afterwards. Services that are
 * systems are called at fixed points of each frame, sorted by order() and not by creation. The
 * platform tests cover the defaults and the asset path, and the last test covers the clock.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace engine::test {
namespace {

// Both systems fetch this same service from the world, so their calls land in one list and can be
// compared for order.
struct Trace {
  explicit Trace(World&) {}
  std::vector<std::string> calls;
};

struct EarlySystem : System {
  explicit EarlySystem(World& w) : trace(w.service<Trace>()) {}
  Trace& trace;
  // Lower values run first: -10 comes before the 10 of LateSystem, although the test creates
  // LateSystem earlier.
  int order() const override { return -10; }
  void fixedStep(float) override { trace.calls.push_back("early:fixed"); }
  void sampleInput() override { trace.calls.push_back("early:input"); }
  void render() override { trace.calls.push_back("early:render"); }
};
struct LateSystem : System {
  explicit LateSystem(World& w) : trace(w.service<Trace>()) {}
  Trace& trace;
  int order() const override { return 10; }
  void sampleInput() override { trace.calls.push_back("late:input"); }
  void endOfFrame() override { trace.calls.push_back("late:end"); }
};

TEST(Services, AreCreatedOnceAndHookIntoTheFrameInOrder) {
  World world;
  auto& late = world.service<LateSystem>();
  auto& early = world.service<EarlySystem>();
  EXPECT_EQ(&world.service<LateSystem>(), &late);
  EXPECT_EQ(world.findService<EarlySystem>(), &early);
  // 0.02 s is one full fixed step, so fixedStep runs once, ahead of input. Each system leaves some
  // hooks alone, which is why no "late:fixed" or "early:end" is expected.
  world.step(0.02f);
  EXPECT_EQ(world.service<Trace>().calls,
            (std::vector<std::string>{"early:fixed", "early:input", "late:input", "early:render",
                                      "late:end"}));
}

TEST(Platform, TheDefaultWorldHasNoDevicesAndNoData) {
  World world;
  EXPECT_EQ(world.platform().audio, AudioBackend::Null);
  EXPECT_EQ(world.platform().drawing, DrawingBackend::Null);
  EXPECT_TRUE(world.platform().dataPath.empty());
  // An empty data root gives an empty path, not a bare "/StreamingAssets".
  EXPECT_TRUE(world.application().streamingAssetsPath().empty());
}

TEST(Platform, TheDataRootHoldsTheStreamingAssets) {
  Platform platform;
  platform.audio = AudioBackend::Sdl;
  platform.drawing = DrawingBackend::Gl;
  platform.dataPath = "/opt/mindful/share/mindful";
  // The settings are filled in beforehand because the world receives them in its constructor.
  World world(platform);
  EXPECT_EQ(world.platform().audio, AudioBackend::Sdl);
  EXPECT_EQ(world.platform().drawing, DrawingBackend::Gl);
  EXPECT_EQ(world.application().streamingAssetsPath(),
            "/opt/mindful/share/mindful/StreamingAssets");
}

TEST(Time, FrameAndFixedTimeAdvance) {
  World world;
  struct Probe : Component {
    float fixedDelta = 0;
    void fixedUpdate() override { fixedDelta = world().time().deltaTime(); }
  };
  auto& p = world.createObject("p").addComponent<Probe>();
  for (int i = 0; i < 72; ++i) world.step(kFrame);
  EXPECT_EQ(world.time().frameCount(), 72);
  EXPECT_NEAR(world.time().time(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(world.time().deltaTime(), kFrame);
  EXPECT_FLOAT_EQ(p.fixedDelta, 0.02f);  // the frame time reads as the fixed step inside it
  // Time short of a full step stays accumulated, so fixed time may trail by up to one step of 0.02
  // s; the tolerance allows that and a little rounding.
  EXPECT_NEAR(world.time().fixedTime(), 1.0f, 0.021f);
}

}  // namespace
}  // namespace engine::test
