// Application shaders on the GPU: registered GLSL draws with its properties, the standard or its
// own vertex stage, the built-in uniforms and the global shader properties.
#include "../skinned_test_support.h"
#include "engine/render/gl/gl_application_shaders.h"
#include "engine/render/shader_library.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

using Property = ShaderSource::Property;

// A camera at z = -2 looking at a unit quad at the origin (pixels 18 to 45 of 64).
class GlApplicationShaderTest : public GlSceneTest {
 protected:
  // The base set-up comes first because the camera is added to the scene it prepares.
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {0, 0, -2});
  }

  // Registers the source under the name and wraps the shader in a material that belongs to the
  // world.
  Material& registered(const std::string& name, ShaderSource source) {
    return world.createAsset<Material>(&ShaderLibrary::registerShader(world, name, source));
  }

  // Steps the world before reading the display, so changes made since the last call show in the
  // image.
  Image frame() {
    world.step(kFrame);
    return display();
  }

  Camera* camera = nullptr;
};

TEST_F(GlApplicationShaderTest, AnApplicationShaderDrawsItsColour) {
  ShaderSource s;
  s.fragment = R"(
uniform vec4 _Tint;
uniform float _Gain;
void main() { o_color = vec4(_Tint.rgb * _Gain, 1.0); }
)";
  // These defaults serve until the material sets a value: 1.0 · 0.5 and 0.5 · 0.5 give the first
  // expected colour, (0.5, 0.25, 0).
  s.properties = {Property::color("_Tint", {1.0f, 0.5f, 0.0f, 1.0f}),
                  Property::floatValue("_Gain", 0.5f)};
  Material& m = registered("Tests/Tint", s);
  quad("Quad", {0, 0, 0}, m);

  Image image = frame();
  EXPECT_TRUE(pixelIs(image, 32, 32, {0.5f, 0.25f, 0.0f, 1.0f}));  // the declared defaults
  EXPECT_TRUE(pixelIs(image, 4, 4, Color::black()));
  m.setFloat("_Gain", 1.0f);
  m.setColor("_Tint", {0.0f, 1.0f, 1.0f, 1.0f});
  image = frame();
  EXPECT_TRUE(pixelIs(image, 32, 32, {0.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(log.containsSubstring("has no GL program"));
}

TEST_F(GlApplicationShaderTest, TheStandardVertexStageGivesTheMeshesUvs) {
  ShaderSource s;
  s.fragment = "void main() { o_color = vec4(v_uv, 0.0, 1.0); }";
  quad("Quad", {0, 0, 0}, registered("Tests/Uv", s));
  const Image image = frame();
  // Pixel 20 lies about 2.4 pixels inside the quad's left edge, so u is near 0.09 and red near 22.
  // Pixel 43 mirrors it with red near 233. The limits of 40 and 215 leave room for rounding but
  // would catch a flipped axis.
  const Color32 left = image.at(20, 32), right = image.at(43, 32);
  const Color32 bottom = image.at(32, 20), top = image.at(32, 43);
  EXPECT_LT(left.r, 40);
  EXPECT_GT(right.r, 215);
  EXPECT_LT(bottom.g, 40);
  EXPECT_GT(top.g, 215);
}

TEST_F(GlApplicationShaderTest, AnOwnVertexStageMovesTheGeometry) {
  ShaderSource s;
  // Half the size, and a colour handed on from the vertex stage.
  s.vertex = R"(
out vec3 v_tint;
void main() {
  v_tint = vec3(0.0, 0.0, 1.0);
  gl_Position = mindful_MatrixVP * (mindful_ObjectToWorld * vec4(a_position * 0.5, 1.0));
}
)";
  s.fragment = R"(
in vec3 v_tint;
void main() { o_color = vec4(v_tint, 1.0); }
)";
  quad("Quad", {0, 0, 0}, registered("Tests/Shrink", s));
  // The halved quad covers roughly pixels 25 to 38, so column 20 tells it from the full size.
  const Image image = frame();
  EXPECT_TRUE(pixelIs(image, 32, 32, Color::blue()));
  EXPECT_TRUE(pixelIs(image, 20, 32, Color::black()));  // inside the full quad, outside the half
}

TEST_F(GlApplicationShaderTest, SkinnedRenderersBendWithTheStandardStageAndWithOwnOnesThatSkin) {
  // The two-bone arm seen from in front of its elbow, its forearm turned up.
  camera->transform().setPosition({1, 0.4f, -3});
  // Projects a point on the arm's front face to a pixel, so the checks can be written in world
  // units. Viewport coordinates run from 0 to 1 and are scaled by the image size.
  const auto shows = [&](const Image& image, float x, float y, Color c) {
    const Vector3 at = camera->worldToViewportPoint({x, y, -kArmHalfThickness});
    return pixelIs(image, static_cast<int>(at.x * kSize), static_cast<int>(at.y * kSize), c);
  };
  ShaderSource standard;
  standard.fragment = "void main() { o_color = vec4(1.0, 0.5, 0.0, 1.0); }";
  // Copies the fragment stage, so the two cases differ only in who supplies the vertex stage.
  ShaderSource own = standard;
  own.vertex = R"(
void main() {
  vec3 position = a_position;
  vec3 normal = a_normal;
  skin(position, normal);
  gl_Position = mindful_MatrixVP * (mindful_ObjectToWorld * vec4(position, 1.0));
}
)";
  struct Case {
    const char* name;
    const ShaderSource* source;
  };
  for (const Case& c : {Case{"Tests/SkinnedStandard", &standard}, Case{"Tests/SkinnedOwn", &own}}) {
    SCOPED_TRACE(c.name);
    const Arm arm = makeArm(world, Vector3::zero());
    arm.renderer->setSharedMaterial(registered(c.name, *c.source));
    const Color orange{1.0f, 0.5f, 0.0f, 1.0f};
    // The straight pose is drawn first to show that the later change comes from the bones and not
    // from where the mesh was placed.
    Image image = frame();
    EXPECT_TRUE(shows(image, 1.7f, 0, orange)) << "the forearm, straight";
    EXPECT_TRUE(shows(image, 1.0f, 0.75f, Color::black())) << "above the elbow";
    bendArm(arm, 90);
    image = frame();
    EXPECT_TRUE(shows(image, 0.4f, 0, orange)) << "the upper arm";
    EXPECT_TRUE(shows(image, 1.7f, 0, Color::black())) << "where the forearm was";
    EXPECT_TRUE(shows(image, 1.0f, 0.75f, orange)) << "where the forearm went";
    // The next arm stands in the same place. A bent one left behind would cover the spot above the
    // elbow that has to be black at first.
    world.destroyImmediate(*arm.root);
  }
  EXPECT_FALSE(log.containsSubstring("does not compile"));
}

TEST_F(GlApplicationShaderTest, BuiltInUniformsReachTheShader) {
  // The quad moves sideways and up with the camera and so stays centred, while the camera position
  // gets distinct x and y values to show as red and green.
  camera->transform().setPosition({0.25f, 0.5f, -2.0f});
  ShaderSource s;
  s.fragment = R"(
void main() {
  vec2 screen = mindful_ScreenUV();
  o_color = screen.x < 0.5 ? vec4(mindful_WorldSpaceCameraPos.xy, 0.0, 1.0) : mindful_MainColor;
}
)";
  Material& m = registered("Tests/Builtins", s);
  m.setColor(Color::green());
  quad("Quad", {0.25f, 0.5f, 0}, m);
  const Image image = frame();
  // Pixel centre 28.5 / 64 is about 0.45, in the half that shows the camera position. Column 36
  // gives about 0.57 and shows the material's main colour.
  EXPECT_TRUE(pixelIs(image, 28, 32, {0.25f, 0.5f, 0.0f, 1.0f}));
  EXPECT_TRUE(pixelIs(image, 36, 32, Color::green()));
}

TEST_F(GlApplicationShaderTest, GlobalPropertiesServeWhereTheMaterialSetsNothing) {
  ShaderSource s;
  s.fragment = R"(
uniform float _OrthographicCamSize;
uniform vec4 _Position;
uniform sampler2D _GlobalEffectRT;
void main() {
  vec4 effect = texture(_GlobalEffectRT, vec2(0.5));
  o_color = vec4(_OrthographicCamSize, _Position.y, effect.b, 1.0);
}
)";
  // The source declares no properties and the material sets none yet, so the values can come only
  // from the globals set below.
  Material& m = registered("Tests/Globals", s);
  quad("Quad", {0, 0, 0}, m);
  shaders.setGlobalFloat("_OrthographicCamSize", 0.25f);
  shaders.setGlobalVector("_Position", {0.0f, 0.5f, 0.0f, 0.0f});
  shaders.setGlobalTexture("_GlobalEffectRT", texture(1, 1, {Color::blue()}));
  Image image = frame();
  EXPECT_TRUE(pixelIs(image, 32, 32, {0.25f, 0.5f, 1.0f, 1.0f}));

  // The material's own value wins over the global.
  m.setFloat("_OrthographicCamSize", 0.75f);
  // Only the float and the texture are overridden. Green stays at 0.5 because _Position still
  // comes from the global, so the choice is made for each property separately.
  m.setTexture("_GlobalEffectRT", texture(1, 1, {Color::black()}));
  image = frame();
  EXPECT_TRUE(pixelIs(image, 32, 32, {0.75f, 0.5f, 0.0f, 1.0f}));
}

TEST_F(GlApplicationShaderTest, RenderStateFollowsTheRegistration) {
  ShaderSource s;
  s.fragment = "void main() { o_color = vec4(0.0, 0.5, 0.0, 1.0); }";
  s.state.blend = BlendMode::Additive;
  s.state.zWrite = false;
  // The glow has to be drawn after the red quad. Drawn first, it would leave no depth behind and
  // the red would paint over it.
  s.renderQueue = renderQueue::kTransparent;
  quad("Back", {0, 0, 1}, colored("Unlit/Color", Color::red()), 4.0f);
  quad("Glow", {0, 0, 0}, registered("Tests/Glow", s));
  const Image image = frame();
  EXPECT_TRUE(pixelIs(image, 32, 32, {1.0f, 0.5f, 0.0f, 1.0f}));  // added onto the red behind
  // The back quad fills the view and the glow does not reach column 4, so the red there is
  // unblended.
  EXPECT_TRUE(pixelIs(image, 4, 32, Color::red()));
}

TEST_F(GlApplicationShaderTest, ASourceThatDoesNotCompileIsReportedWithItsOwnLineNumbers) {
  ShaderSource s;
  // The faulty statement is on the third line. The source uses o_color without declaring it, so
  // text is put in front of it, and the reported number must not count that text.
  s.fragment = "void main() {\n  o_color = vec4(1.0);\n  this is not glsl;\n}\n";
  quad("Quad", {0, 0, 0}, registered("Tests/Broken", s));
  Image image = frame();
  EXPECT_TRUE(pixelIs(image, 32, 32, Color::black()));  // nothing drawn
  ASSERT_TRUE(log.containsSubstring("Shader 'Tests/Broken' does not compile"));
  bool thirdLine = false;
  for (const auto& line : log.lines()) {
    if (line.text.find("Tests/Broken") != std::string::npos) {
      thirdLine = line.text.find("0:3") != std::string::npos;
    }
  }
  EXPECT_TRUE(thirdLine) << "the error should point at line 3 of the application's source";
  log.clear();
  // The quad is still in the scene, so this frame meets the broken shader again and must stay
  // silent about it.
  frame();
  EXPECT_FALSE(log.containsSubstring("does not compile"));  // reported once
}

}  // namespace
}  // namespace engine::test
