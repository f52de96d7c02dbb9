// The exercises' shaders on the GPU: each draws what its properties say, and all of them skin,
// so a mesh follows its bone.
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "exercises/exercise_shaders.h"
#include "tests/support/gl_context.h"

namespace exercises_test {
namespace {

using engine::Color;
using engine::Image;
using engine::Material;
using engine::Vector3;
using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::pixelIs;

// A camera at z = -2 over black looking at a unit quad at the origin (pixels 18 to 45 of 64),
// skinned to one bone that starts where the quad is.
class ExerciseShaderTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    exercises::registerShaders(world);
    addCamera("Camera", {0, 0, -2});
  }

  engine::SkinnedMeshRenderer& skinnedQuad(Material& m) {
    engine::Mesh& mesh = world.createAsset<engine::Mesh>(engine::createQuadMesh(world));
    std::vector<engine::BoneWeight> weights(static_cast<std::size_t>(mesh.vertexCount()));
    for (auto& w : weights) w.weights[0] = 1;
    mesh.setBoneWeights(std::move(weights));
    mesh.setBindposes({engine::Matrix4x4::identity()});
    engine::SceneObject& o = world.createObject("Quad");
    bone = &world.createObject("Bone").transform();
    auto& r = o.addComponent<engine::SkinnedMeshRenderer>();
    r.setSharedMesh(mesh);
    r.setBones({*bone});
    r.setSharedMaterial(m);
    return r;
  }

  Image frame() {
    world.step(kFrame);
    return display();
  }

  engine::Transform* bone = nullptr;
};

TEST_F(ExerciseShaderTest, HandsFadeByTheirOpacityAndFollowTheirBones) {
  Material& hand = colored(exercises::kHandShader, Color::white());
  hand.setColor("_ColorTop", Color::red());
  hand.setColor("_ColorBottom", Color::red());
  hand.setFloat("_Opacity", 1);
  skinnedQuad(hand);
  EXPECT_TRUE(pixelIs(frame(), 32, 32, Color::red()));
  hand.setFloat("_Opacity", 0.5f);
  EXPECT_TRUE(pixelIs(frame(), 32, 32, {0.5f, 0, 0, 1}));
  // The bone moved half a metre along +x takes the quad with it.
  hand.setFloat("_Opacity", 1);
  bone->setPosition({0.5f, 0, 0});
  const Image moved = frame();
  EXPECT_TRUE(pixelIs(moved, 20, 32, Color::black()));
  EXPECT_TRUE(pixelIs(moved, 50, 32, Color::red(), 8));  // seen a little from the side
}

TEST_F(ExerciseShaderTest, AGlowAddsItsColourByItsOpacityAndGain) {
  Material& glow = colored(exercises::kGlowShader, Color::green());
  glow.setFloat("_Opacity", 0.5f);
  skinnedQuad(glow);
  EXPECT_TRUE(pixelIs(frame(), 32, 32, {0, 0.5f, 0, 1}));
  glow.setFloat("_Gain", 2);
  EXPECT_TRUE(pixelIs(frame(), 32, 32, Color::green()));
}

TEST_F(ExerciseShaderTest, TheTunnelWallShowsItsEmission) {
  Material& wall = colored(exercises::kTunnelShader, Color::black());
  wall.setColor("_StreakColor", Color::black());
  wall.setColor("_EmissionColor", Color::blue());
  skinnedQuad(wall);
  EXPECT_TRUE(pixelIs(frame(), 32, 32, Color::blue()));
}

TEST_F(ExerciseShaderTest, TheWhiteOutCoversWhatIsNearer) {
  quad("Near", {0, 0, -1}, colored("Unlit/Color", Color::red()), 0.5f);
  Material& white = colored(exercises::kWhiteOutShader, {1, 1, 1, 0.5f});
  skinnedQuad(white);
  EXPECT_TRUE(pixelIs(frame(), 32, 32, {1, 0.5f, 0.5f, 1}));
}

}  // namespace
}  // namespace exercises_test
