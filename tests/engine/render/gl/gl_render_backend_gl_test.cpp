#include <cstdint>
#include <functional>

#include "engine/math/quaternion.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/skybox.h"
#include "tests/support/gl_context.h"
#include "tests/support/headset.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

// A camera 2 m in front of the origin looking at it; a unit quad at the origin covers the
// middle of the 64 x 64 screen, about pixels 18..46 on both axes.
class GlFrameTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {0, 0, -2}, kBackground);
  }

  static constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1.0f};
  Camera* camera = nullptr;
};

TEST_F(GlFrameTest, HeadlessContextClearsTheScreenToTheBackground) {
  EXPECT_FALSE(renderer->rendererName().empty());
  EXPECT_FALSE(renderer->hasWindow());
  EXPECT_FALSE(renderer->present());  // nothing to present to
  world.step(kFrame);
  const Image screen = display();
  ASSERT_EQ(screen.width, kSize);
  EXPECT_TRUE(pixelIs(screen, 0, 0, kBackground));
  EXPECT_TRUE(pixelIs(screen, 32, 32, kBackground));
  EXPECT_TRUE(pixelIs(screen, 63, 63, kBackground));
  EXPECT_EQ(backend().stats().cameras, 1);
  EXPECT_EQ(backend().stats().passes, 1);
}

TEST_F(GlFrameTest, SurfaceShadersDrawWhatTheirMaterialsSay) {
  struct Case {
    const char* what;
    std::function<Material&()> make;
    Color expected;
  };
  const Case cases[] = {
      {"Unlit/Color reads _Color",
       [&]() -> Material& {
         Material& m = material("Unlit/Color");
         m.setColor("_Color", Color::red());
         return m;
       },
       Color::red()},
      {"Mindful/Unlit reads the main colour",
       [&]() -> Material& { return colored("Mindful/Unlit", Color::green()); }, Color::green()},
      {"Mindful/Unlit takes _BaseColor when only that is set",
       [&]() -> Material& {
         Material& m = material("Mindful/Unlit");
         m.setColor("_BaseColor", Color::blue());
         return m;
       },
       Color::blue()},
      {"Unlit/Texture samples _MainTex",
       [&]() -> Material& {
         Material& m = material("Unlit/Texture");
         m.setMainTexture(texture(1, 1, {Color::yellow()}));
         return m;
       },
       Color::yellow()},
      {"Unlit/Texture applies the texture's scale and offset",
       [&]() -> Material& {
         Material& m = material("Unlit/Texture");
         m.setMainTexture(texture(2, 1, {Color::red(), Color::green()}));
         m.setTextureScale("_MainTex", {0, 0});
         m.setTextureOffset("_MainTex", {0.75f, 0.5f});  // every fragment reads the right texel
         return m;
       },
       Color::green()},
      {"Mindful/Unlit multiplies its colour by _MainTex",
       [&]() -> Material& {
         Material& m = colored("Mindful/Unlit", {1.0f, 1.0f, 0.5f, 1.0f});
         m.setMainTexture(texture(1, 1, {Color{0.0f, 1.0f, 1.0f, 1.0f}}));
         return m;
       },
       {0.0f, 1.0f, 0.5f, 1.0f}},
      {"Mindful/Unlit at zero opacity shows what is behind",
       [&]() -> Material& {
         Material& m = colored("Mindful/Unlit", Color::red());
         m.setFloat("_Opacity", 0);
         return m;
       },
       kBackground},
      {"Mindful/Unlit at half opacity blends",
       [&]() -> Material& {
         Material& m = colored("Mindful/Unlit", Color::white());
         m.setFloat("_Opacity", 0.5f);
         return m;
       },
       {0.6f, 0.7f, 0.8f, 1.0f}},
      {"Mindful/Laser adds its colour, weighted by the noise",
       [&]() -> Material& {
         Material& m = colored("Mindful/Laser", Color::red());
         m.setTexture("_Noise", texture(1, 1, {{0.5f, 0.5f, 0.5f, 1.0f}}));
         return m;
       },
       {0.45f, 0.4f, 0.6f, 1.0f}},
      // Last: the global stays set.
      {"a global value stands in for a value the material lacks",
       [&]() -> Material& {
         shaders.setGlobalColor("_Color", {1, 0, 1, 1});
         return material("Unlit/Color");
       },
       {1, 0, 1, 1}},
      {"a global texture stands in for a main texture the material lacks",
       [&]() -> Material& {
         shaders.setGlobalTexture("_MainTex", texture(1, 1, {Color{0.0f, 1.0f, 1.0f, 1.0f}}));
         return colored("Mindful/Unlit", Color::white());
       },
       Color{0.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshRenderer& q = quad("Quad", {0, 0, 0}, c.make());
    world.step(kFrame);
    const Image screen = display();
    EXPECT_TRUE(pixelIs(screen, 32, 32, c.expected));
    EXPECT_TRUE(pixelIs(screen, 3, 3, kBackground));
    world.destroyImmediate(q.sceneObject());
  }
}

TEST_F(GlFrameTest, SamplingFollowsTheTexturesWrapAndFilterSettings) {
  Texture2D& halves = texture(2, 1, {Color::red(), Color::green()});
  Material& m = material("Unlit/Texture");
  m.setMainTexture(halves);
  m.setTextureScale("_MainTex", {0, 0});  // every fragment samples at the offset
  quad("Quad", {0, 0, 0}, m);
  struct Case {
    TextureWrapMode wrap;
    FilterMode filter;
    float u;
    Color expected;
  };
  const Case cases[] = {
      {TextureWrapMode::Repeat, FilterMode::Point, 1.25f, Color::red()},
      {TextureWrapMode::Clamp, FilterMode::Point, 1.25f, Color::green()},
      {TextureWrapMode::Mirror, FilterMode::Point, 1.75f, Color::red()},
      {TextureWrapMode::Clamp, FilterMode::Point, 0.5f, Color::green()},
      {TextureWrapMode::Clamp, FilterMode::Bilinear, 0.5f, {0.5f, 0.5f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    halves.setWrapMode(c.wrap);
    halves.setFilterMode(c.filter);
    m.setTextureOffset("_MainTex", {c.u, 0.5f});
    world.step(kFrame);
    EXPECT_TRUE(pixelIs(display(), 32, 32, c.expected));
  }
}

TEST_F(GlFrameTest, AnEditedMeshIsUploadedAgain) {
  Mesh& mesh = createQuadMesh(world, 0.5f, 0.5f);
  meshObject("Quad", mesh, {0, 0, 0}, colored("Unlit/Color", Color::red()));
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 32, Color::red()));

  std::vector<Vector3> moved = mesh.vertices();
  for (Vector3& v : moved) v.x += 0.6f;  // about 17 pixels to the right
  mesh.setVertices(std::move(moved));
  world.step(kFrame);
  const Image screen = display();
  EXPECT_TRUE(pixelIs(screen, 32, 32, kBackground));
  EXPECT_TRUE(pixelIs(screen, 49, 32, Color::red()));
}

TEST_F(GlFrameTest, SectionClippingDiscardsThePositiveSideOfThePlane) {
  Material& m = colored("Mindful/Unlit", Color::red());
  m.setVector("_SectionPos", {0, 0, 0, 0});
  m.setVector("_SectionNormal", {1, 0, 0, 0});
  quad("Quad", {0, 0, 0}, m);
  struct Case {
    float clipping;
    Color right;
  };
  for (const Case c : {Case{0, Color::red()}, Case{1, kBackground}}) {
    SCOPED_TRACE(c.clipping);
    m.setFloat("_DoClipping", c.clipping);
    world.step(kFrame);
    const Image screen = display();
    EXPECT_TRUE(pixelIs(screen, 24, 32, Color::red()));
    EXPECT_TRUE(pixelIs(screen, 40, 32, c.right));
  }
}

TEST_F(GlFrameTest, LinesAndParticlesFaceTheCamera) {
  SceneObject& lineObject = world.createObject("Line");
  auto& line = lineObject.addComponent<LineRenderer>();
  line.setPositions({{-1, -0.5f, 0}, {1, -0.5f, 0}});
  line.setWidth(0.2f);
  line.setStartColor(Color::red());
  line.setEndColor(Color::red());
  line.setSharedMaterial(colored("Mindful/Unlit", Color::white()));

  SceneObject& emitter = world.createObject("Particles");
  emitter.transform().setPosition({0, 0.5f, 0});
  auto& system = emitter.addComponent<ParticleSystem>();
  system.setPlayOnAwake(false);
  system.setStartSpeed(0);
  system.setStartSize(0.4f);
  system.setStartColor(Color::green());
  system.emit(1);
  auto& particles = emitter.addComponent<ParticleSystemRenderer>();
  particles.setSharedMaterial(material("Mindful/Particles"));

  world.step(kFrame);
  const Image screen = display();
  // The line runs 0.5 m below the middle (about 14 pixels), 0.2 m wide.
  EXPECT_TRUE(pixelIs(screen, 32, 18, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 12, 18, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 32, 24, kBackground));
  // The particle sits as far above, 0.4 m across.
  EXPECT_TRUE(pixelIs(screen, 32, 46, Color::green()));
  EXPECT_TRUE(pixelIs(screen, 42, 46, kBackground));
}

TEST_F(GlFrameTest, DepthMasksHideAndAlwaysOnTopCoversShowThroughEverything) {
  quad("Wall", {0, 0, 1}, colored("Unlit/Color", Color::red()), 2.0f);
  quad("Mask", {0, 0, 0}, material("Luminarch/Portals/DepthMaskWithOffset"), 0.5f);
  Material& cover = material("Luminarch/Portals/PortalSurfaceLiteOffsetAlwaysOnTop");
  cover.setTexture("_TexLeft", texture(1, 1, {Color::blue()}));
  quad("Cover", {0.8f, 0, 3}, cover, 0.6f);  // behind the wall
  world.step(kFrame);
  const Image screen = display();
  EXPECT_TRUE(pixelIs(screen, 20, 32, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 32, 32, kBackground));  // the mask kept the wall out
  EXPECT_TRUE(pixelIs(screen, 41, 32, Color::blue()));
}

// Replaces the near plane of a GL projection by a view-space plane (camera on its negative side).
Matrix4x4 oblique(Matrix4x4 projection, Vector4 plane) {
  const auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
  const Vector4 q = projection.inverse() * Vector4{sign(plane.x), sign(plane.y), 1.0f, 1.0f};
  const Vector4 c = plane * (2.0f / Vector4::dot(plane, q));
  for (int j = 0; j < 4; ++j) projection(2, j) = c[j] - projection(3, j);
  return projection;
}

using GlClipTest = GlSceneTest;

TEST_F(GlClipTest, AnObliqueNearPlaneClipsWhatLiesBeforeIt) {
  Camera& camera = addCamera("Camera", {0, 0, 0});
  quad("Near", {0, 0, 2}, colored("Unlit/Color", Color::red()), 0.5f);
  quad("Far", {0, 0, 5}, colored("Unlit/Color", Color::green()), 2.0f);
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 32, Color::red()));

  // The world plane z = 3 (view space z = -3), the camera in front of it.
  const Matrix4x4 normal = camera.projectionMatrix();
  camera.setProjectionMatrix(oblique(normal, {0, 0, -1, -3}));
  // Culling keeps the usual frustum, so the near quad is drawn and only the GPU can drop it.
  camera.setCullingMatrix(normal * camera.worldToCameraMatrix());
  world.step(kFrame);
  EXPECT_EQ(backend().stats().drawCalls, 2);
  const Image screen = display();
  EXPECT_TRUE(pixelIs(screen, 32, 32, Color::green()));
  EXPECT_TRUE(pixelIs(screen, 2, 2, Color::black()));
}

using GlSkyTest = GlSceneTest;

TEST_F(GlSkyTest, SkyboxCamerasDrawTheSkyOfTheSettingsOrTheirOwn) {
  Camera& camera = addCamera("Camera", {0, 0, 0});
  camera.setClearFlags(CameraClearFlags::Skybox);
  Material& sky = material("Mindful/Skybox");
  world.service<RenderSettings>().setSkybox(sky);

  // The procedural sky: blue above the horizon, earthy below.
  world.step(kFrame);
  Image screen = display();
  EXPECT_GT(screen.at(32, 62).b, screen.at(32, 62).r + 40);
  EXPECT_GT(screen.at(32, 1).r, screen.at(32, 1).b);

  sky.setColor("_Tint", {1, 0, 0, 1});
  sky.setFloat("_Exposure", 0.5f);
  const int full = screen.at(32, 62).r;
  world.step(kFrame);
  screen = display();
  EXPECT_NEAR(screen.at(32, 62).r, full / 2, 2);
  EXPECT_EQ(screen.at(32, 62).g, 0);

  // The camera's own sky, a panorama texture, replaces the settings' one.
  Material& own = material("Mindful/Skybox");
  own.setMainTexture(texture(1, 1, {Color::yellow()}));
  camera.sceneObject().addComponent<Skybox>().setMaterial(own);
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 62, Color::yellow()));
  EXPECT_TRUE(pixelIs(display(), 5, 30, Color::yellow()));
}

// The simulated headset runs, so the display camera renders both eyes, each in its own pass into
// its own eye buffer; a portal surface fills the view.
class GlStereoTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    test_support::startHeadset(world);
    head = &addCamera("Head", {0, 0, -2});
    head->sceneObject().setTag("MainCamera");
    portal = &material("Luminarch/Portals/PortalSurface");
    surface = &quad("Portal", {0, 0, 0}, *portal, 4.0f);
  }

  Camera* head = nullptr;
  Material* portal = nullptr;
  MeshRenderer* surface = nullptr;
};

TEST_F(GlStereoTest, EachEyeSeesTheTextureTheSurfaceGivesIt) {
  portal->setTexture("_TexLeft", texture(1, 1, {Color::red()}));
  portal->setTexture("_TexRight", texture(1, 1, {Color::green()}));
  portal->setColor("_FadeColor", Color::blue());
  struct Case {
    const char* what;
    int forceEye;
    float fade;
    Color left, right;
  };
  const Case cases[] = {
      {"each eye its own view", -1, 0.0f, Color::red(), Color::green()},
      {"the left view for both", 0, 0.0f, Color::red(), Color::red()},
      {"the right view for both", 1, 0.0f, Color::green(), Color::green()},
      {"the fade colour covers the view", -1, 1.0f, Color::blue(), Color::blue()},
      {"half faded", -1, 0.5f, {0.5f, 0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 0.5f, 1.0f}},
      {"the fade is clamped", 0, 4.0f, Color::blue(), Color::blue()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    portal->setInt("_ForceEye", c.forceEye);
    portal->setFloat("_FadeColorBlend", c.fade);
    world.step(kFrame);
    EXPECT_EQ(backend().stats().cameras, 1);
    EXPECT_EQ(backend().stats().passes, 2);
    EXPECT_TRUE(pixelIs(display(StereoEye::Left), 32, 32, c.left));
    EXPECT_TRUE(pixelIs(display(StereoEye::Right), 32, 32, c.right));
  }
}

TEST_F(GlStereoTest, TheViewIsSampledAtTheScreenPositionNotTheSurfaceUV) {
  // Turned upside down, the surface's uvs run right to left; the view must not follow them.
  surface->transform().setRotation(Quaternion::euler(0, 0, 180));
  Texture2D& halves = texture(2, 1, {Color::red(), Color::green()});
  portal->setTexture("_TexLeft", halves);
  portal->setTexture("_TexRight", halves);
  portal->setInt("_ForceEye", -1);
  world.step(kFrame);
  for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
    const Image image = display(eye);
    EXPECT_TRUE(pixelIs(image, 8, 32, Color::red()));
    EXPECT_TRUE(pixelIs(image, 56, 32, Color::green()));
  }
}

// A view as large as the eye's viewport is fetched texel for texel (no filtering): each pixel
// shows exactly the texel under it, also where the viewport does not start at the left edge.
TEST_F(GlStereoTest, AViewTheSizeOfTheViewportShowsEachTexelAtItsPixel) {
  struct Case {
    const char* what;
    Rect rect;
    int x0, width;
  };
  const Case cases[] = {
      {"the whole eye", {0.0f, 0.0f, 1.0f, 1.0f}, 0, kSize},
      {"the right half of the eye", {0.5f, 0.0f, 0.5f, 1.0f}, kSize / 2, kSize / 2},
  };
  const auto pattern = [](int x, int y) {
    return Color32{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                   static_cast<std::uint8_t>((x * 7 + y * 13) % 256), 255};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    head->setRect(c.rect);
    Texture2D& view = world.createAsset<Texture2D>(c.width, kSize);
    view.setFilterMode(FilterMode::Bilinear);
    view.setWrapMode(TextureWrapMode::Mirror);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < c.width; ++x) view.setPixel(x, y, toColor(pattern(x, y)));
    }
    view.apply();
    portal->setTexture("_TexLeft", view);
    portal->setTexture("_TexRight", view);
    world.step(kFrame);
    for (StereoEye eye : {StereoEye::Left, StereoEye::Right}) {
      const Image image = display(eye);
      int wrong = 0;
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const Color32 want = pattern(x, y), got = image.at(c.x0 + x, y);
          if (got.r != want.r || got.g != want.g || got.b != want.b) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A multisampled view as large as the viewport is read sample by sample where the surface is
// drawn, without being resolved for it; whoever reads the view next still finds it resolved as
// drawn that frame. Each eye shows exactly the resolved view, its smoothed edges included.
TEST_F(GlStereoTest, AMultisampledViewShowsAsItsResolvedPicture) {
  RenderTextureDescriptor d;
  d.width = kSize;
  d.height = kSize;
  d.depthBits = 24;
  d.antiAliasing = 2;
  RenderTexture& view = world.createAsset<RenderTexture>(d);
  Camera& viewCamera = addCamera("View", {20, 0, -2}, {0.1f, 0.0f, 0.3f, 1.0f});
  viewCamera.setTargetTexture(view);
  viewCamera.setDepth(-1);
  // Half-covered pixels fall between two 8-bit levels (153 / 2, 51 / 2).
  MeshRenderer& shape = quad("Shape", {20, 0, 0}, colored("Unlit/Color", {0.6f, 0.2f, 1.0f, 1}));
  portal->setTexture("_TexLeft", view);
  portal->setTexture("_TexRight", view);
  portal->setInt("_ForceEye", -1);
  for (const float angle : {30.0f, 55.0f}) {
    SCOPED_TRACE(testing::Message() << "the shape turned " << angle << " degrees");
    shape.transform().setRotation(Quaternion::euler(0, 0, angle));
    world.step(kFrame);
    const Image left = display(StereoEye::Left), right = display(StereoEye::Right);
    Image resolved;
    ASSERT_TRUE(backend().readTexture(view, resolved));
    // Pixels neither of the background (a corner) nor inside the shape (the centre).
    const std::uint8_t background = resolved.at(0, 0).b,
                       inside = resolved.at(kSize / 2, kSize / 2).b;
    ASSERT_NE(background, inside);
    int edge = 0;
    for (const Color32 p : resolved.pixels) {
      if (p.b != background && p.b != inside) ++edge;
    }
    EXPECT_GT(edge, 20);
    for (const Image* eye : {&left, &right}) {
      int wrong = 0;
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          const Color32 want = resolved.at(x, y), got = eye->at(x, y);
          if (got.r != want.r || got.g != want.g || got.b != want.b) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The shimmer and the sphere glow are built into the surface's program only while its material
// asks for them: switched on they change the picture, switched off it is exactly as before.
TEST_F(GlStereoTest, TheShimmerAndTheSphereGlowFollowTheirMaterialValues) {
  Texture2D& halves = texture(2, 1, {Color::red(), Color::green()});
  portal->setTexture("_TexLeft", halves);
  portal->setTexture("_TexRight", halves);
  portal->setInt("_ForceEye", -1);
  world.step(kFrame);
  const Image plain = display(StereoEye::Left);
  struct Case {
    const char* what;
    void (*on)(Material&);
    void (*off)(Material&);
  };
  const Case cases[] = {
      {"the shimmer", [](Material& m) { m.setFloat("_refraction", 20.0f); },
       [](Material& m) { m.setFloat("_refraction", 0.0f); }},
      {"a sphere at the surface",
       [](Material& m) {
         m.setVector("_SphereParams2", {0, 0, 0, 2});
       },
       [](Material& m) {
         m.setVector("_SphereParams2", {999, 999, 999, 0.0001f});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.on(*portal);
    world.step(kFrame);
    EXPECT_TRUE(display(StereoEye::Left).pixels != plain.pixels);
    c.off(*portal);
    world.step(kFrame);
    EXPECT_TRUE(display(StereoEye::Left).pixels == plain.pixels);
  }
}

// Copies the camera's image on its way to the display.
class CopyEffect : public Component {
 public:
  void onRenderImage(RenderTexture* source, RenderTexture* destination) override {
    world().service<RenderPipeline>().blit(source, destination);
  }
};

TEST_F(GlStereoTest, AStereoCameraWithImageEffectsStillFillsEachEye) {
  portal->setTexture("_TexLeft", texture(1, 1, {Color::red()}));
  portal->setTexture("_TexRight", texture(1, 1, {Color::green()}));
  portal->setInt("_ForceEye", -1);
  Camera::main(world)->sceneObject().addComponent<CopyEffect>();
  world.step(kFrame);
  // Both eyes went side by side through the effect's buffer, then each to its own display.
  EXPECT_EQ(backend().stats().passes, 2);
  EXPECT_TRUE(pixelIs(display(StereoEye::Left), 32, 32, Color::red()));
  EXPECT_TRUE(pixelIs(display(StereoEye::Right), 32, 32, Color::green()));
}

}  // namespace
}  // namespace engine::test
