// The window test: what the camera sees through a portal equals, pixel for pixel inside the
// portal's outline (its edges trimmed by 2 pixels), what a camera standing at the eye mapped
// through the pair sees directly, in mono and in stereo, for a straight and a rotated pair and
// for a partner twice the size. The portal textures match the display (size, samples) and
// have no mip-maps, so their anisotropy is not applied: nothing but the matrices can make them
// differ, and the pixels are equal exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "portal/portal.h"
#include "portal/portal_renderer.h"
#include "portal/portal_surface.h"
#include "portal/transform_through_portal.h"
#include "tests/support/gl_context.h"
#include "tests/support/headset.h"

namespace Quendal::Luminarch::test {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::StereoEye;
using engine::Vector2;
using engine::Vector3;

constexpr int kPartnerLayer = 12;  // B's quad: never drawn
constexpr int kEntryLayer = 13;    // A's quad: drawn by the camera looking through it only
const Color kBackground{0.1f, 0.1f, 0.15f, 1};

struct Window {
  const char* name;
  bool stereo;
  Vector3 eye;             // where the camera stands, looking at A's centre
  Quaternion partnerTurn;  // B's rotation
  float partnerScale;      // B's portal object's scale
};

void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }

class ThroughTheWindow : public test_support::GlSceneTest,
                         public ::testing::WithParamInterface<Window> {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    const Window& w = GetParam();
    if (w.stereo) test_support::startHeadset(world);
    engine::World::BuildScope scope(world);
    camera = &addCamera("Main", w.eye, kBackground);
    camera->sceneObject().setTag("MainCamera");
    camera->setNearClipPlane(0.1f);
    camera->transform().lookAt(Vector3::zero());

    a = &makePortal("A", {0, 0, 0}, Quaternion::identity(), 1, kEntryLayer);
    b = &makePortal("B", {200, 0, 0}, w.partnerTurn, w.partnerScale, kPartnerLayer);
    a->OtherPortal = b;
    b->OtherPortal = a;
    buildPartnerSide(*b);

    portals = &world.createObject("PortalRenderer").addComponent<PortalRenderer>();
    portals->Portals = {engine::Ref<Portal>(*a)};
    portals->recursions = 1;
    portals->textureSize = {test_support::kSize, test_support::kSize};
    // As many samples as the display: the screen has one, the eye buffers four.
    portals->antiAliasing = w.stereo ? PortalRenderer::AA::Medium : PortalRenderer::AA::None;
    portals->RenderTheseLayers = engine::kAllLayers & ~engine::layerBit(kPartnerLayer);
  }

  Portal& makePortal(const std::string& name, Vector3 at, Quaternion turn, float scale, int layer) {
    engine::SceneObject& o = world.createObject(name);
    o.transform().setPositionAndRotation(at, turn);
    o.transform().setLocalScale(Vector3::one() * scale);
    auto& portal = o.addComponent<Portal>();
    engine::SceneObject& s = world.createObject(name + " Surface", &o.transform());
    s.setLayer(layer);
    s.addComponent<engine::MeshFilter>().setSharedMesh(engine::createQuadMesh(world, 2, 2));
    s.addComponent<engine::MeshRenderer>().setSharedMaterial(
        material("Luminarch/Portals/PortalSurface"));
    s.addComponent<PortalSurface>().maxRenderingDistance = 50;
    return portal;
  }

  // In front of B, in its own frame: coloured blocks at several depths and a checked wall, so
  // a shift of a fraction of a pixel or a wrong turn shows.
  void buildPartnerSide(Portal& partner) {
    engine::Transform& frame = partner.transform();
    struct Block {
      Vector3 at;
      float size;
      Color color;
    };
    const Block blocks[] = {{{-0.6f, 0.4f, -3}, 0.8f, {1, 0.2f, 0.2f, 1}},
                            {{0.7f, -0.3f, -5}, 1.2f, {0.2f, 1, 0.3f, 1}},
                            {{0.1f, 0.9f, -8}, 1.5f, {0.3f, 0.4f, 1, 1}}};
    engine::Mesh& cube = engine::createCubeMesh(world);
    for (const Block& blk : blocks) {
      engine::MeshRenderer& r = meshObject("Block", cube, frame.transformPoint(blk.at),
                                           colored("Mindful/Unlit", blk.color));
      r.transform().setRotation(frame.rotation() * Quaternion::euler(20, 35, 10));
      r.transform().setLocalScale(frame.lossyScale() * blk.size);
    }
    std::vector<Color> checks;
    for (int i = 0; i < 64; ++i)
      checks.push_back(((i % 8) + (i / 8)) % 2 ? Color::white() : Color{0.9f, 0.6f, 0.1f, 1});
    engine::Material& checked = material("Mindful/Unlit");
    engine::Texture2D& t = world.createAsset<engine::Texture2D>(8, 8);
    t.setFilterMode(engine::FilterMode::Point);
    for (int i = 0; i < 64; ++i) t.setPixel(i % 8, i / 8, checks[static_cast<std::size_t>(i)]);
    t.apply();
    checked.setMainTexture(t);
    engine::MeshRenderer& wallR = quad("Wall", frame.transformPoint({0, 0, -12}), checked, 30);
    // Facing back toward B, its local +z.
    wallR.transform().setRotation(frame.rotation() * Quaternion::euler(0, 180, 0));
    wallR.transform().setLocalScale(frame.lossyScale());
  }

  // A camera at the eye mapped through the pair, scaled like the portal camera, that sees the
  // partner side directly.
  engine::Camera& directCamera() {
    const engine::Transform& s = a->PortalSurface->transform();
    const engine::Transform& d = b->PortalSurface->transform();
    engine::Camera& direct = addCamera("Direct", Vector3::zero(), kBackground);
    direct.transform().setPositionAndRotation(
        TransformThroughPortal::point(s, d, camera->transform().position()),
        TransformThroughPortal::rotation(s, d, camera->transform().rotation()));
    direct.transform().setLocalScale(Vector3::one() * TransformThroughPortal::scaleRatio(s, d));
    direct.setNearClipPlane(0.1f);
    direct.setCullingMask(engine::kAllLayers & ~engine::layerBit(kPartnerLayer) &
                          ~engine::layerBit(kEntryLayer));
    return direct;
  }

  // Pixels whose centres lie at least `inset` pixels inside A's outline as this eye sees it.
  std::vector<std::array<int, 2>> windowPixels(StereoEye eye, float inset) const {
    const PortalSurface::Corners c = a->PortalSurface->GetPortalBounds(*camera, 0);
    // Around the outline: bottom-left, bottom-right, top-right, top-left.
    std::array<Vector2, 4> p;
    const std::array<Vector3, 4> ring = {c[0], c[1], c[3], c[2]};
    for (std::size_t i = 0; i < 4; ++i) {
      const Vector3 v = camera->worldToViewportPoint(ring[i], eye);
      p[i] = {v.x * test_support::kSize, v.y * test_support::kSize};
    }
    float area = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const Vector2& u = p[i];
      const Vector2& v = p[(i + 1) % 4];
      area += u.x * v.y - v.x * u.y;
    }
    std::vector<std::array<int, 2>> out;
    for (int y = 0; y < test_support::kSize; ++y) {
      for (int x = 0; x < test_support::kSize; ++x) {
        const Vector2 q{x + 0.5f, y + 0.5f};
        bool inside = true;
        for (std::size_t i = 0; i < 4 && inside; ++i) {
          const Vector2 e = p[(i + 1) % 4] - p[i];
          const float cross = e.x * (q.y - p[i].y) - e.y * (q.x - p[i].x);
          inside = (area > 0 ? cross : -cross) / e.magnitude() >= inset;
        }
        if (inside) out.push_back({x, y});
      }
    }
    return out;
  }

  engine::Camera* camera = nullptr;
  Portal* a = nullptr;
  Portal* b = nullptr;
  PortalRenderer* portals = nullptr;
};

TEST_P(ThroughTheWindow, TheViewThroughThePortalIsTheDirectViewFromTheMappedEye) {
  const std::vector<StereoEye> eyes =
      GetParam().stereo ? std::vector<StereoEye>{StereoEye::Left, StereoEye::Right}
                        : std::vector<StereoEye>{StereoEye::Mono};
  // The pooled textures keep the anisotropy they were given; without mip-maps it is not applied.
  test_support::stepFrames(world, 4);
  ASSERT_FALSE(portals->_pooledTextures.empty());
  for (const auto& pooled : portals->_pooledTextures) EXPECT_GT(pooled->texture->anisoLevel(), 1);
  std::vector<engine::Image> through;
  for (const StereoEye eye : eyes) through.push_back(display(eye));

  camera->setEnabled(false);
  directCamera();
  test_support::stepFrames(world, 2);

  for (std::size_t e = 0; e < eyes.size(); ++e) {
    const engine::Image direct = display(eyes[e]);
    const auto pixels = windowPixels(eyes[e], 2);
    ASSERT_GT(pixels.size(), 400u) << "the window covers too little of the view";
    int different = 0;
    int worst = 0;
    for (const auto& [x, y] : pixels) {
      const engine::Color32 u = through[e].at(x, y), v = direct.at(x, y);
      const int diff = std::max({std::abs(u.r - v.r), std::abs(u.g - v.g), std::abs(u.b - v.b)});
      worst = std::max(worst, diff);
      if (diff > 0) ++different;
    }
    EXPECT_EQ(different, 0) << "eye " << e << ": " << different << " of " << pixels.size()
                            << " pixels differ, by up to " << worst;
  }
}

INSTANTIATE_TEST_SUITE_P(
    MonoAndStereo, ThroughTheWindow,
    ::testing::Values(
        Window{"MonoStraight", false, {0, 0, -2.5f}, Quaternion::identity(), 1},
        Window{"MonoRotated", false, {0.5f, 0.3f, -2.4f}, Quaternion::euler(10, 70, 25), 1},
        Window{"MonoTwiceTheSize", false, {0.3f, -0.2f, -2.5f}, Quaternion::euler(0, 30, 0), 2},
        Window{"StereoStraight", true, {0, 0, -2.5f}, Quaternion::identity(), 1},
        Window{"StereoRotated", true, {0.5f, 0.3f, -2.4f}, Quaternion::euler(10, 70, 25), 1},
        Window{"StereoTwiceTheSize", true, {0.3f, -0.2f, -2.5f}, Quaternion::euler(0, 30, 0), 2}),
    [](const ::testing::TestParamInfo<Window>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace Quendal::Luminarch::test
