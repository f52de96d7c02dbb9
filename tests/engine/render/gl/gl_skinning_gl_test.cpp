// Skinned meshes drawn by the GL back end: the bones move the pixels.
#include "../skinned_test_support.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "tests/support/gl_context.h"

namespace engine::test {
namespace {

using test_support::GlSceneTest;
using test_support::kFrame;
using test_support::kSize;
using test_support::pixelIs;

// The arm's front face, seen from 3 m in front of its elbow: about 20 pixels a metre.
class GlSkinningTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    camera = &addCamera("Camera", {1, 0.4f, -3}, kBackground);
  }

  // Whether the pixel showing the point (x, y) of the arm's front face has colour c.
  ::testing::AssertionResult shows(const Image& image, float x, float y, Color c) {
    const Vector3 at = camera->worldToViewportPoint({x, y, -kArmHalfThickness});
    return pixelIs(image, static_cast<int>(at.x * kSize), static_cast<int>(at.y * kSize), c);
  }

  // The forearm lies along the arm, straight on from the upper arm.
  void expectStraight(Color arm) {
    const Image image = display();
    EXPECT_TRUE(shows(image, 0.4f, 0, arm)) << "upper arm";
    EXPECT_TRUE(shows(image, 1.7f, 0, arm)) << "forearm";
    EXPECT_TRUE(shows(image, 1.0f, 0.75f, kBackground)) << "above the elbow";
  }
  // The forearm points up from the elbow.
  void expectBent(Color arm) {
    const Image image = display();
    EXPECT_TRUE(shows(image, 0.4f, 0, arm)) << "upper arm";
    EXPECT_TRUE(shows(image, 1.7f, 0, kBackground)) << "where the forearm was";
    EXPECT_TRUE(shows(image, 1.0f, 0.75f, arm)) << "where the forearm went";
  }

  static constexpr Color kBackground{0.0f, 0.0f, 1.0f, 1.0f};
  static constexpr Color kArm{1.0f, 0.0f, 0.0f, 1.0f};
  Camera* camera = nullptr;
};

TEST_F(GlSkinningTest, ATwoBoneArmBentByItsBonesMovesItsPixels) {
  world.service<RenderSettings>().setAmbientLight(Color::white());
  struct Case {
    const char* what;
    const char* shader;
    int boneBase;
  };
  const Case cases[] = {
      {"unlit, matrices as uniforms", "Mindful/Unlit", 0},
      {"lit", "Mindful/Lit", 0},
      {"a plain colour", "Unlit/Color", 0},
      {"matrices past the uniform array come from a texture", "Mindful/Unlit", 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Arm arm = makeArm(world, Vector3::zero(), c.boneBase);
    arm.renderer->setSharedMaterial(colored(c.shader, kArm));
    world.step(kFrame);
    expectStraight(kArm);
    bendArm(arm, 90);
    world.step(kFrame);
    expectBent(kArm);
    bendArm(arm, 0);
    world.step(kFrame);
    expectStraight(kArm);
    world.destroyImmediate(*arm.root);
  }
}

TEST_F(GlSkinningTest, MeshesWithoutWeightsOrWithoutASkinnedRendererDrawAsTheyAre) {
  const Arm arm = makeArm(world, Vector3::zero());
  arm.renderer->setSharedMaterial(colored("Mindful/Unlit", kArm));
  bendArm(arm, 90);
  arm.mesh->setBoneWeights({});
  world.step(kFrame);
  expectStraight(kArm);
  world.destroyImmediate(*arm.root);

  // A mesh renderer draws a weighted mesh in its bind pose.
  const Arm weighted = makeArm(world, Vector3::zero());
  bendArm(weighted, 90);
  weighted.renderer->setEnabled(false);
  meshObject("Plain", *weighted.mesh, Vector3::zero(), colored("Mindful/Unlit", kArm));
  world.step(kFrame);
  expectStraight(kArm);
}

TEST_F(GlSkinningTest, ASkinnedMeshAtHalfOpacityBlendsWithWhatIsBehind) {
  const Arm arm = makeArm(world, Vector3::zero());
  Material& hand = colored("Mindful/Unlit", kArm);
  hand.setFloat("_Opacity", 0.5f);
  arm.renderer->setSharedMaterial(hand);
  bendArm(arm, 90);
  world.step(kFrame);
  expectBent({0.5f, 0.0f, 0.5f, 1.0f});
}

TEST_F(GlSkinningTest, NormalsTurnWithTheirBone) {
  world.service<RenderSettings>().setAmbientLight({0.1f, 0.1f, 0.1f, 1.0f});
  SceneObject& sun = world.createObject("Sun");
  sun.transform().setRotation(Quaternion::euler(0, 90, 0));  // shining towards +x
  sun.addComponent<Light>().setType(LightType::Directional);

  // A quad facing the camera, every vertex on one bone at its centre.
  Mesh& quad = createQuadMesh(world);
  BoneWeight w;
  w.weights = {1, 0, 0, 0};
  quad.setBoneWeights(std::vector<BoneWeight>(4, w));
  quad.setBindposes({Matrix4x4::identity()});
  SceneObject& panel = world.createObject("Panel");
  panel.transform().setPosition({1, 0.4f, 0});
  Transform& bone = world.createObject("Bone", &panel.transform()).transform();
  auto& skinned = panel.addComponent<SkinnedMeshRenderer>();
  skinned.setSharedMesh(quad);
  skinned.setBones({bone});
  skinned.setSharedMaterial(colored("Mindful/Lit", Color::white()));

  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 32, {0.1f, 0.1f, 0.1f, 1.0f}));
  // Turned towards the light, still facing the camera: lit by cos 45 degrees.
  bone.setLocalRotation(Quaternion::euler(0, 45, 0));
  world.step(kFrame);
  EXPECT_TRUE(pixelIs(display(), 32, 32, {0.807f, 0.807f, 0.807f, 1.0f}, 6));
}

}  // namespace
}  // namespace engine::test
