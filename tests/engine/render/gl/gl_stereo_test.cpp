#include "engine/math/quaternion.h"
#include "gl_test_support.h"
#include "xr/runtime.h"

namespace engine::test {
namespace {

// The simulated headset runs, so the display camera renders both eyes, each in its own pass into
// its own eye buffer; a portal surface fills the view.
class GlStereoTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    auto& manager = world.service<xr::Runtime>().generalSettings()->manager();
    manager.initializeLoaderSync();
    manager.startSubsystems();
    Camera& camera = addCamera("Head", {0, 0, -2});
    camera.sceneObject().setTag("MainCamera");
    portal = &material("Luminarch/Portals/PortalSurface");
    surface = &quad("Portal", {0, 0, 0}, *portal, 4.0f);
  }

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
