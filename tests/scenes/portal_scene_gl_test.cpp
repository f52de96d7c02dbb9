// The portal visit as the default user sees it, drawn by the GL back end headless: the beams'
// sparkle leaves the eyes clear, a beam runs from a raised hand to the ceiling, each chakra marker
// shows its colour while it lights, and the grown auras tint the view. Pixels are read back from
// both eyes at chosen moments; what a kind of renderer adds is found by drawing the same frame
// again without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/image.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/renderer.h"
#include "portal_experience/chakra_control.h"
#include "portal_experience/portal_manager.h"
#include "scenes/build_list.h"
#include "tests/support/frame_stepper.h"
#include "tests/support/test_platform.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Color32;
using engine::Image;
using engine::StereoEye;
using engine::Vector3;

constexpr int kEye = 256;
constexpr double kFrame = 1.0 / 72.0;

const Color kChakraColors[7] = {{1, 0, 0, 1},    {1, 0.5f, 0, 1}, {1, 1, 0, 1},   {0, 1, 0, 1},
                                {0, 0.6f, 1, 1}, {0.3f, 0, 1, 1}, {0.8f, 0, 1, 1}};

// Hue in degrees and saturation, 0..1.
struct Hue {
  float degrees = 0, saturation = 0;
};
Hue hueOf(float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
  Hue h;
  if (hi <= 0) return h;
  h.saturation = (hi - lo) / hi;
  if (hi - lo < 1e-6f) return h;
  float d = 0;
  if (hi == r) {
    d = std::fmod((g - b) / (hi - lo), 6.0f);
  } else if (hi == g) {
    d = (b - r) / (hi - lo) + 2;
  } else {
    d = (r - g) / (hi - lo) + 4;
  }
  h.degrees = d * 60;
  if (h.degrees < 0) h.degrees += 360;
  return h;
}
Hue hueOf(Color32 c) { return hueOf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }
float hueDistance(float a, float b) {
  const float d = std::abs(a - b);
  return std::min(d, 360 - d);
}
int difference(Color32 a, Color32 b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct Pixel {
  int x = 0, y = 0;
  bool inside = false;
};

class PortalSceneGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = new engine::World(test_support::testPlatform());
    std::string error;
    renderer_ = engine::GlRenderer::createHeadless(*world_, error, kEye, kEye).release();
    ASSERT_NE(renderer_, nullptr) << error;
    renderer_->backend()->setDrawing(false);
    registerBuildList(world_->scenes());
    world_->loadSceneNow(world_->scenes().indexOf("portal"));
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
    delete world_;
    world_ = nullptr;
  }

  // Runs on undrawn to the frame that reaches game time t and draws that one.
  static void drawAt(double t) {
    test_support::stepUntilTime(*world_, t - kFrame);
    renderer_->backend()->setDrawing(true);
    world_->step(static_cast<float>(kFrame));
    renderer_->backend()->setDrawing(false);
  }
  // The frame just drawn, drawn again as it is.
  static void redraw() {
    renderer_->backend()->setDrawing(true);
    world_->service<engine::RenderPipeline>().render();
    renderer_->backend()->setDrawing(false);
  }
  static Image eye(StereoEye e) {
    Image image;
    EXPECT_TRUE(renderer_->readEye(e, image));
    return image;
  }
  // Both eyes of the frame just drawn, as it was and drawn again with these renderers off (then
  // they are back on).
  struct Eyes {
    std::array<Image, 2> with, without;
  };
  template <class R>
  static Eyes withAndWithout(const std::vector<R*>& renderers) {
    Eyes eyes;
    eyes.with = {eye(StereoEye::Left), eye(StereoEye::Right)};
    std::vector<R*> switched;
    for (R* r : renderers) {
      if (r->enabled()) {
        r->setEnabled(false);
        switched.push_back(r);
      }
    }
    redraw();
    eyes.without = {eye(StereoEye::Left), eye(StereoEye::Right)};
    for (R* r : switched) r->setEnabled(true);
    return eyes;
  }
  // ... with and without every renderer of type R.
  template <class R>
  static Eyes withAndWithout() {
    std::vector<R*> all;
    world_->findObjectsOfType(all);
    return withAndWithout(all);
  }
  static Pixel project(Vector3 world, StereoEye e) {
    const engine::Camera* camera = engine::Camera::main(*world_);
    const Vector3 v = camera->worldToViewportPoint(world, e);
    Pixel p{static_cast<int>(v.x * kEye), static_cast<int>(v.y * kEye), false};
    p.inside = v.z > 0 && p.x >= 0 && p.y >= 0 && p.x < kEye && p.y < kEye;
    return p;
  }
  static double openedAt() {
    const auto& visit = PortalManager::statics(*world_);
    if (openedAt_ < 0) {
      EXPECT_TRUE(test_support::stepUntil(
          *world_, [&] { return visit.portal_opened; }, 30 * 72));
      openedAt_ = world_->time().timeAsDouble();
    }
    return openedAt_;
  }

  static engine::World* world_;
  static engine::GlRenderer* renderer_;
  static double openedAt_;
};
engine::World* PortalSceneGl::world_ = nullptr;
engine::GlRenderer* PortalSceneGl::renderer_ = nullptr;
double PortalSceneGl::openedAt_ = -1;

// The tests share one visit and run in the order of its time.

TEST_F(PortalSceneGl, AtTheBeamsStartParticlesCoverNoMoreThanAFifthOfEitherEye) {
  // The first frame both beams are shown, and the next fifth of a second.
  std::vector<engine::LineRenderer*> lines;
  ASSERT_TRUE(test_support::stepUntil(
      *world_,
      [&] {
        lines.clear();
        world_->findObjectsOfType(lines);
        return lines.size() == 2 && lines[0]->enabled() && lines[1]->enabled();
      },
      4 * 72));
  const double start = world_->time().timeAsDouble();
  for (double t : {start + kFrame, start + 0.1, start + 0.2}) {
    drawAt(t);
    const Eyes eyes = withAndWithout<engine::ParticleSystemRenderer>();
    for (int e = 0; e < 2; ++e) {
      SCOPED_TRACE(testing::Message() << "at " << t << " s, eye " << e);
      const Image& with = eyes.with[static_cast<std::size_t>(e)];
      const Image& bare = eyes.without[static_cast<std::size_t>(e)];
      // A pixel is covered where the particles change it visibly (an eighth of full scale).
      int covered = 0;
      for (std::size_t i = 0; i < with.pixels.size(); ++i) {
        if (difference(with.pixels[i], bare.pixels[i]) > 32) ++covered;
      }
      const double share = static_cast<double>(covered) / static_cast<double>(with.pixels.size());
      EXPECT_LE(share, 0.2);
      if (t > start + kFrame) {
        EXPECT_GT(covered, 0);  // the sparkle is there by now
      }
    }
  }
}

TEST_F(PortalSceneGl, ABeamRunsFromARaisedHandToTheCeiling) {
  drawAt(3.0);
  std::vector<engine::LineRenderer*> lines;
  world_->findObjectsOfType(lines);
  ASSERT_EQ(lines.size(), 2u);
  const Eyes eyes = withAndWithout<engine::LineRenderer>();
  const Vector3 head = engine::Camera::main(*world_)->transform().position();
  for (const engine::LineRenderer* line : lines) {
    EXPECT_GT(line->getPosition(0).y, head.y);         // the hand is raised
    EXPECT_NEAR(line->getPosition(1).y, 2.7f, 0.02f);  // the beam ends on the ceiling
  }
  for (int e = 0; e < 2; ++e) {
    SCOPED_TRACE(testing::Message() << "eye " << e);
    struct Segment {
      Pixel from, to;
      int pixels = 0;
      float farthest = 0;  // along the segment, 0 at the hand and 1 at the ceiling
    };
    std::vector<Segment> beams;
    for (const engine::LineRenderer* line : lines) {
      Segment s{project(line->getPosition(0), static_cast<StereoEye>(e)),
                project(line->getPosition(1), static_cast<StereoEye>(e))};
      ASSERT_TRUE(s.from.inside);
      ASSERT_TRUE(s.to.inside);
      beams.push_back(s);
    }
    const Image& with = eyes.with[static_cast<std::size_t>(e)];
    const Image& bare = eyes.without[static_cast<std::size_t>(e)];
    // Every pixel the lines light clearly in blue lies on one of the segments from a hand to its
    // hit on the ceiling, and each beam reaches the ceiling.
    int stray = 0;
    for (int y = 0; y < kEye; ++y) {
      for (int x = 0; x < kEye; ++x) {
        if (with.at(x, y).b - bare.at(x, y).b <= 40) continue;
        Segment* nearest = nullptr;
        double best = 1e9, along = 0;
        for (Segment& s : beams) {
          const double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
          const double t = std::clamp(
              ((x - s.from.x) * dx + (y - s.from.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          const double d = std::hypot(s.from.x + t * dx - x, s.from.y + t * dy - y);
          if (d < best) {
            best = d;
            nearest = &s;
            along = t;
          }
        }
        if (best > 4) {
          ++stray;
          continue;
        }
        ++nearest->pixels;
        nearest->farthest = std::max(nearest->farthest, static_cast<float>(along));
      }
    }
    EXPECT_EQ(stray, 0);
    for (const Segment& s : beams) {
      SCOPED_TRACE(testing::Message() << "beam from pixel " << s.from.x << ", " << s.from.y);
      EXPECT_GE(s.pixels, 10);
      EXPECT_GT(s.farthest, 0.85f);
    }
  }
}

TEST_F(PortalSceneGl, EachChakraMarkerShowsItsColourAsItLights) {
  const double opened = openedAt();
  std::vector<ChakraControl*> markers;
  for (int i = 0; i < 7; ++i) {
    auto* marker = world_->find("Chakra " + std::to_string(i + 1));
    ASSERT_NE(marker, nullptr);
    markers.push_back(marker->getComponent<ChakraControl>());
  }
  for (int i = 0; i < 7; ++i) {
    // Near the end of its ten-second ramp.
    drawAt(opened + 139 + 10 * i);
    const Hue want = hueOf(kChakraColors[i].r, kChakraColors[i].g, kChakraColors[i].b);
    for (StereoEye e : {StereoEye::Left, StereoEye::Right}) {
      SCOPED_TRACE(testing::Message() << "chakra " << i + 1 << ", eye " << static_cast<int>(e));
      const Image image = eye(e);
      const Pixel at = project(markers[static_cast<std::size_t>(i)]->transform().position(), e);
      ASSERT_TRUE(at.inside);
      const Hue seen = hueOf(image.at(at.x, at.y));
      EXPECT_GT(seen.saturation, 0.5f);
      EXPECT_LT(hueDistance(seen.degrees, want.degrees), 15)
          << seen.degrees << " for " << want.degrees;
      if (i + 1 < 7) {
        // The next one is not lit yet.
        const Pixel next =
            project(markers[static_cast<std::size_t>(i + 1)]->transform().position(), e);
        EXPECT_LT(hueOf(image.at(next.x, next.y)).saturation, 0.3f);
      }
    }
  }
}

TEST_F(PortalSceneGl, TheGrownAurasTintTheView) {
  const double opened = openedAt();
  drawAt(opened + 209);
  const Image before = eye(StereoEye::Left);
  drawAt(opened + 211);
  const Image after = eye(StereoEye::Left);
  // Every marker's fourth ring has grown around the user; the same frame without them.
  std::vector<engine::MeshRenderer*> rings;
  for (int i = 0; i < 7; ++i) {
    const engine::Transform* ring =
        world_->find("Chakra " + std::to_string(i + 1))->transform().getChild(0)->getChild(3);
    EXPECT_EQ(ring->localScale(), Vector3::one() * 10.0f);
    rings.push_back(ring->getComponent<engine::MeshRenderer>());
  }
  const Image unTinted = withAndWithout(rings).without[0];
  // The shells, blended over the view farthest first, each in its colour at its opacity.
  struct Layer {
    float distance;
    Color color;
  };
  std::vector<Layer> layers;
  const Vector3 camera = engine::Camera::main(*world_)->transform().position();
  for (const engine::MeshRenderer* ring : rings) {
    const engine::Material* m = ring->sharedMaterial();
    Color c = m->color();
    c.a *= m->getFloat("_Opacity");
    layers.push_back({(ring->transform().position() - camera).sqrMagnitude(), c});
  }
  std::sort(layers.begin(), layers.end(),
            [](const Layer& a, const Layer& b) { return a.distance > b.distance; });
  // The room's walls, away from the markers and the creature.
  const std::array<Pixel, 4> walls{
      {{20, 20, true}, {235, 20, true}, {20, 150, true}, {235, 150, true}}};
  for (const Pixel& p : walls) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << ", " << p.y);
    const Color32 was = before.at(p.x, p.y), now = after.at(p.x, p.y);
    EXPECT_LE(difference(was, unTinted.at(p.x, p.y)), 3);  // the change is the shells'
    EXPECT_GE(difference(was, now), 6);
    Color expected = engine::toColor(unTinted.at(p.x, p.y));
    for (const Layer& l : layers) expected = Color::lerp(expected, l.color, l.color.a);
    expected.a = 1;
    EXPECT_LE(difference(now, engine::toColor32(expected)), 3);
  }
}

}  // namespace
}  // namespace scenes
