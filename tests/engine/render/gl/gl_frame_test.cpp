/*
 * Draws small scenes through the GL back end and checks chosen pixels of the picture read back.
 * The fixture's tests share one path: build objects and materials, step the world by a frame so
 * the camera renders, then compare display() with colours worked out by hand. A test that edits a
 * material, texture or mesh steps the world again before it reads, since the edit has to pass
 * through a new frame. The window test leaves the fixture aside and builds its own world and
 * renderer.
 */
#include <SDL.h>

#include <functional>

#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "gl_test_support.h"

namespace engine::test {
namespace {

// A camera 2 m in front of the origin looking at it; a unit quad at the origin covers the
// middle of the 64 x 64 screen, about pixels 18..46 on both axes.
class GlFrameTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {0, 0, -2}, kBackground);
  }

  // The three channels differ and none is 0 or 1, so a background pixel cannot pass for one of the
  // pure colours drawn here, and a blend shows in each channel.
  static constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1.0f};
  Camera* camera = nullptr;
};

TEST_F(GlFrameTest, HeadlessContextClearsTheScreenToTheBackground) {
  EXPECT_FALSE(renderer->rendererName().empty());
  EXPECT_FALSE(renderer->hasWindow());
  EXPECT_FALSE(renderer->present());  // nothing to present to
  world.step(kFrame);
  const Image screen = display();
  // The size is asserted before the pixels are read: the corner (63, 63) exists only in a full 64
  // x 64 image.
  ASSERT_EQ(screen.width, kSize);
  EXPECT_TRUE(pixelIs(screen, 0, 0, kBackground));
  EXPECT_TRUE(pixelIs(screen, 32, 32, kBackground));
  EXPECT_TRUE(pixelIs(screen, 63, 63, kBackground));
  // With no objects in the scene the frame is one camera and one pass, the clear alone.
  EXPECT_EQ(backend().stats().cameras, 1);
  EXPECT_EQ(backend().stats().passes, 1);
}

TEST_F(GlFrameTest, SurfaceShadersDrawWhatTheirMaterialsSay) {
  struct Case {
    const char* what;
    // Called inside the loop, not while the table is built. Otherwise the global colour set by the
    // last case would already be there for the earlier ones. The lambdas name Material& as their
    // return type because a deduced one would drop the reference.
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
      {"Mindful/Unlit reads the main colour", [&]() -> Material& {
         return colored("Mindful/Unlit", Color::green());
       }, Color::green()},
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
         // With a scale of 0 the quad's own coordinates drop out; 0.75 is the centre of the right
         // one of two texels.
         m.setTextureOffset("_MainTex", {0.75f, 0.5f});  // every fragment reads the right texel
         return m;
       },
       Color::green()},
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
         // Half of white over half of the background: 0.5 + 0.5 * 0.2 = 0.6 in red, and likewise
         // 0.7 in green and 0.8 in blue.
         m.setFloat("_Opacity", 0.5f);
         return m;
       },
       {0.6f, 0.7f, 0.8f, 1.0f}},
      {"Mindful/Laser adds its colour, weighted by the noise",
       [&]() -> Material& {
         Material& m = colored("Mindful/Laser", Color::red());
         // Only red may rise, from 0.2 to 0.45. Green and blue stay at the background's values,
         // which a covering blend would have darkened.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshRenderer& q = quad("Quad", {0, 0, 0}, c.make());
    world.step(kFrame);
    const Image screen = display();
    EXPECT_TRUE(pixelIs(screen, 32, 32, c.expected));
    // Pixel (3, 3) lies well outside the quad, so a draw that spills over the screen fails even if
    // the middle is right.
    EXPECT_TRUE(pixelIs(screen, 3, 3, kBackground));
    // Each quad stands at the same place, so the old one must be gone before the next case draws.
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
  // The left texel spans u from 0 to 0.5, the right one from 0.5 to 1. Repeat takes 1.25 to 0.25,
  // red; Clamp holds it at the right edge, green; Mirror folds 1.75 back to 2 - 1.75 = 0.25, red.
  // At 0.5 Point picks the right texel, while Bilinear lies midway between the centres 0.25 and
  // 0.75 and mixes both equally.
  const Case cases[] = {
      {TextureWrapMode::Repeat, FilterMode::Point, 1.25f, Color::red()},
      {TextureWrapMode::Clamp, FilterMode::Point, 1.25f, Color::green()},
      {TextureWrapMode::Mirror, FilterMode::Point, 1.75f, Color::red()},
      {TextureWrapMode::Clamp, FilterMode::Point, 0.5f, Color::green()},
      {TextureWrapMode::Clamp, FilterMode::Bilinear, 0.5f, {0.5f, 0.5f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    // The same texture object serves every case, so from the second one on it has been drawn
    // before, and the new settings must still take effect.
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
  // This frame has to come before the edit: the mesh is then already in use by the GPU, and the
  // second picture can only be right if the changed vertices reach it.
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 32, Color::red()));

  std::vector<Vector3> moved = mesh.vertices();
  for (Vector3& v : moved) v.x += 0.6f;  // about 17 pixels to the right
  mesh.setVertices(std::move(moved));
  world.step(kFrame);
  const Image screen = display();
  EXPECT_TRUE(pixelIs(screen, 32, 32, kBackground));
  // A metre at the origin is about 28 pixels, so the quad's centre moves from 32 to about 32 + 0.6
  // * 28 = 49.
  EXPECT_TRUE(pixelIs(screen, 49, 32, Color::red()));
}

TEST_F(GlFrameTest, SectionClippingDiscardsThePositiveSideOfThePlane) {
  Material& m = colored("Mindful/Unlit", Color::red());
  m.setVector("_SectionPos", {0, 0, 0, 0});
  // The plane goes through the origin and faces +x. Pixel 24 is about 0.3 m to its left and must
  // stay; pixel 40 is as far to its right and goes only when clipping is on.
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
  // The material is white, so the red that is checked can only come from the line's own colours.
  line.setSharedMaterial(colored("Mindful/Unlit", Color::white()));

  SceneObject& emitter = world.createObject("Particles");
  emitter.transform().setPosition({0, 0.5f, 0});
  auto& system = emitter.addComponent<ParticleSystem>();
  // Without playing on awake, the particle from emit(1) is the one to expect. Zero speed keeps it
  // at the emitter, and its size and colour are set before it is emitted.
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
  // Pixel 12 is about 0.7 m left of the middle, so the line must run along its length and not just
  // cross the centre; row 24 lies above its upper edge near row 21.
  EXPECT_TRUE(pixelIs(screen, 12, 18, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 32, 24, kBackground));
  // The particle sits as far above, 0.4 m across.
  EXPECT_TRUE(pixelIs(screen, 32, 46, Color::green()));
  EXPECT_TRUE(pixelIs(screen, 42, 46, kBackground));
}

TEST_F(GlFrameTest, DepthMasksHideAndAlwaysOnTopCoversShowThroughEverything) {
  quad("Wall", {0, 0, 1}, colored("Unlit/Color", Color::red()), 2.0f);
  // For the background to survive in the middle, the mask has to leave its depth without a colour
  // before the wall is drawn behind it.
  quad("Mask", {0, 0, 0}, material("Luminarch/Portals/DepthMaskWithOffset"), 0.5f);
  Material& cover = material("Luminarch/Portals/PortalSurfaceLiteOffsetAlwaysOnTop");
  cover.setTexture("_TexLeft", texture(1, 1, {Color::blue()}));
  // At 5 m from the camera a metre is about 11 pixels, so 0.8 m to the right lands near pixel 41.
  // The wall covers that pixel and is nearer, so blue there means the cover ignored its depth.
  quad("Cover", {0.8f, 0, 3}, cover, 0.6f);  // behind the wall
  world.step(kFrame);
  const Image screen = display();
  EXPECT_TRUE(pixelIs(screen, 20, 32, Color::red()));
  EXPECT_TRUE(pixelIs(screen, 32, 32, kBackground));  // the mask kept the wall out
  EXPECT_TRUE(pixelIs(screen, 41, 32, Color::blue()));
}

// SDL's offscreen video driver stands in for a display.
TEST(GlWindowTest, AWindowedRendererDrawsItsScreenAtTheWindowSize) {
  // The hint has to be set before the video subsystem starts, because SDL picks its driver then.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // When SDL lets go of the GL library, Mesa unloads its driver, and allocations the driver still
  // points to would read as leaks of an unknown module. The test program keeps it loaded.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
  // Declared before the renderer, so it is destroyed after it and outlives the renderer that was
  // created with it.
  World world;
  std::string error;
  auto renderer = GlRenderer::createWindow(world, "render_gl_tests", 96, 48, error, 32, 32);
  ASSERT_NE(renderer, nullptr) << "No window: " << error;
  EXPECT_TRUE(renderer->hasWindow());
  SceneObject& o = world.createObject("Camera");
  auto& camera = o.addComponent<Camera>();
  camera.setClearFlags(CameraClearFlags::SolidColor);
  camera.setBackgroundColor(Color::green());
  world.step(kFrame);
  EXPECT_TRUE(renderer->present(GlRenderer::PresentLayout::LeftEye));
  Image screen;
  ASSERT_TRUE(renderer->readEye(StereoEye::Mono, screen));
  // The screen must have the 96 x 48 asked for the window, not the 32 x 32 that is passed as well.
  EXPECT_EQ(screen.width, 96);
  EXPECT_EQ(screen.height, 48);
  // Close to the far corner, so the clear must have reached the whole window-sized image.
  EXPECT_TRUE(pixelIs(screen, 90, 40, Color::green()));
}

}  // namespace
}  // namespace engine::test
