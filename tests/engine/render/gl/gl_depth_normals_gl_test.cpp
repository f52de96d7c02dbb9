// The depth-and-normals texture a camera asks for, read as image effects read it: through the
// global "_CameraDepthNormalsTexture", with the camera's matrix from a material property.
#include "../skinned_test_support.h"
#include "engine/render/camera_pipeline_settings.h"
#include "engine/render/shader_library.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

// As the effect components do: hand the material the camera's camera-to-world matrix, then copy
// the image through it.
class MatrixEffect : public Component {
 public:
  Material* material = nullptr;
  void onRenderImage(RenderTexture* source, RenderTexture* destination) override {
    material->setMatrix("_CameraMV", getComponent<Camera>()->cameraToWorldMatrix());
    world().service<RenderPipeline>().blit(source, destination, material);
  }
};

class GlDepthNormalsTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {0, 0, -2});
    camera->setDepthTextureMode(DepthTextureMode::DepthNormals);
    effect = &camera->sceneObject().addComponent<MatrixEffect>();
  }

  // An effect whose shader writes `body`'s colour, with the depth-and-normals texture at hand.
  void effectShader(const std::string& name, const std::string& body) {
    ShaderSource s;
    s.fragment =
        "uniform sampler2D _MainTex;\nuniform sampler2D _CameraDepthNormalsTexture;\n"
        "uniform mat4 _CameraMV;\n" +
        body;
    effect->material = &world.createAsset<Material>(&ShaderLibrary::registerShader(world, name, s));
  }

  Camera* camera = nullptr;
  MatrixEffect* effect = nullptr;
};

TEST_F(GlDepthNormalsTest, TheTextureHoldsAPlanesViewNormalAndDepth) {
  // Below the middle the normal as a colour (0.5 + n / 2), above it the depth in tenths of a
  // metre.
  effectShader("Tests/ShowNormals", R"(
void main() {
  vec4 dn = texture(_CameraDepthNormalsTexture, v_uv);
  o_color = v_uv.y < 0.5 ? vec4(dn.xyz * 0.5 + 0.5, 1.0) : vec4(dn.w / 10.0, 0.0, 0.0, 1.0);
}
)");
  MeshRenderer& plane = quad("Plane", {0, 0, 2}, colored("Unlit/Color", Color::white()), 6.0f);
  // Turned 30 degrees about the vertical: its normal faces the camera and a little to the left.
  plane.transform().setRotation(Quaternion::euler(0, 30, 0));
  world.step(kFrame);
  Image image = display();
  const float s = 0.5f, c = 0.8660254f;
  EXPECT_TRUE(pixelIs(image, 32, 16, {0.5f - 0.5f * s, 0.5f, 0.5f + 0.5f * c, 1.0f}, 4));
  EXPECT_TRUE(pixelIs(image, 32, 40, {0.4f, 0.0f, 0.0f, 1.0f}, 4));  // 4 m from the camera

  // Face on, and a blended object in front does not enter the texture.
  plane.transform().setRotation(Quaternion::identity());
  quad("Glass", {0, 0, 0}, colored("Unlit/Transparent", {1, 1, 1, 0.5f}), 6.0f);
  world.step(kFrame);
  image = display();
  EXPECT_TRUE(pixelIs(image, 32, 16, {0.5f, 0.5f, 1.0f, 1.0f}, 4));
  EXPECT_TRUE(pixelIs(image, 32, 40, {0.4f, 0.0f, 0.0f, 1.0f}, 4));
}

TEST_F(GlDepthNormalsTest, WhereNothingIsDrawnTheTextureHoldsNoNormalAtTheFarPlane) {
  camera->setFarClipPlane(5.0f);
  effectShader("Tests/ShowEmpty", R"(
void main() {
  vec4 dn = texture(_CameraDepthNormalsTexture, v_uv);
  o_color = vec4(dn.xyz * 0.5 + 0.5, dn.w / 10.0);
}
)");
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 32, {0.5f, 0.5f, 0.5f, 1.0f}, 4));
  auto* depthNormals =
      dynamic_cast<RenderTexture*>(shaders.getGlobalTexture("_CameraDepthNormalsTexture"));
  ASSERT_NE(depthNormals, nullptr);
  Image texture;
  ASSERT_TRUE(renderer->readTexture(*depthNormals, texture));
  EXPECT_TRUE(pixelIs(texture, 32, 32, {0.0f, 0.0f, 0.0f, 1.0f}));  // depth 5 reads back as 1
}

TEST_F(GlDepthNormalsTest, AnImageEffectsMaterialSeesTheCameraMatrix) {
  // Left half: the camera's image. Right half: the world position of the surface seen at the
  // screen's centre, rebuilt from its depth and the camera's matrix, in tenths of a metre.
  camera->transform().setPosition({2, 4, -6});
  effectShader("Tests/CameraMV", R"(
void main() {
  if (v_uv.x < 0.5) {
    o_color = texture(_MainTex, v_uv);
    return;
  }
  float depth = texture(_CameraDepthNormalsTexture, vec2(0.5)).w;
  vec3 world = (_CameraMV * vec4(0.0, 0.0, -depth, 1.0)).xyz;
  o_color = vec4(world / 10.0, 1.0);
}
)");
  quad("Wall", {2, 4, 0}, colored("Unlit/Color", Color::green()), 20.0f);
  world.step(kFrame);
  const Image image = display();
  EXPECT_TRUE(pixelIs(image, 16, 32, Color::green()));
  EXPECT_TRUE(pixelIs(image, 48, 32, {0.2f, 0.4f, 0.0f, 1.0f}, 4));
}

TEST_F(GlDepthNormalsTest, SkinnedMeshesEnterTheTextureInTheirPose) {
  // The two-bone arm from in front of its elbow, its forearm turned up: the depth (in tenths of a
  // metre) is the front face's where the forearm went and the far plane's where it was.
  camera->transform().setPosition({1, 0.4f, -3});
  camera->setFarClipPlane(5.0f);
  effectShader("Tests/ShowDepth", R"(
void main() {
  o_color = vec4(texture(_CameraDepthNormalsTexture, v_uv).w / 10.0, 0.0, 0.0, 1.0);
}
)");
  // Bones past the uniform array come from the bone texture.
  for (const int boneBase : {0, 38}) {
    SCOPED_TRACE(boneBase);
    const Arm arm = makeArm(world, Vector3::zero(), boneBase);
    arm.renderer->setSharedMaterial(colored("Unlit/Color", Color::white()));
    bendArm(arm, 90);
    world.step(kFrame);
    const Image image = display();
    const auto shows = [&](float x, float y, float depth) {
      const Vector3 at = camera->worldToViewportPoint({x, y, -kArmHalfThickness});
      return pixelIs(image, static_cast<int>(at.x * kSize), static_cast<int>(at.y * kSize),
                     {depth / 10.0f, 0.0f, 0.0f, 1.0f}, 4);
    };
    EXPECT_TRUE(shows(0.4f, 0, 2.75f)) << "the upper arm";
    EXPECT_TRUE(shows(1.0f, 0.75f, 2.75f)) << "where the forearm went";
    EXPECT_TRUE(shows(1.7f, 0, 5.0f)) << "where the forearm was";
    world.destroyImmediate(*arm.root);
  }
}

TEST_F(GlDepthNormalsTest, CamerasThatDoNotAskDrawNoExtraPass) {
  effectShader("Tests/Plain", "void main() { o_color = texture(_MainTex, v_uv); }\n");
  quad("Plane", {0, 0, 2}, colored("Unlit/Color", Color::white()));
  world.step(kFrame);
  const int withTexture = backend().stats().drawCalls;
  camera->setDepthTextureMode(DepthTextureMode::None);
  world.step(kFrame);
  EXPECT_EQ(backend().stats().drawCalls, withTexture - 1);
}

}  // namespace
}  // namespace engine::test
