// The energy sphere with its default user: a sphere made when the palms come within reach, five
// squeezes counted each past the close distance, and the palms parting past far at the end.
#include "scenes/sphere_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/scenes/scene_run.h"

namespace scenes_test {
namespace {

// The distance a phase line prints ("... palms 0.12 m apart)").
double palms(const ArcLine& l) {
  const std::size_t at = l.text.find("palms ");
  return at == std::string::npos ? -1 : std::strtod(l.text.c_str() + at + 6, nullptr);
}

TEST(SphereScene, TheSqueezesStepThePhaseMachineAcrossItsThresholds) {
  const SceneRun run("sphere");
  std::vector<std::string> phases;
  for (const ArcLine* l : run.findAll("phase ")) {
    const std::string name = l->text.substr(6, l->text.find(' ', 6) - 6);
    phases.push_back(name);
    const double d = palms(*l);
    // Each change happens as the palms cross its threshold (far 0.45, middle 0.28, close 0.12 m;
    // the distance is printed to the centimetre).
    constexpr double kPrinted = 0.005;
    if (name == "coherent") {
      EXPECT_GT(d, 0.28 - kPrinted) << l->text;
      EXPECT_LT(d, 0.45 + kPrinted) << l->text;
    }
    if (name == "compress") {
      EXPECT_LT(d, 0.28 + kPrinted) << l->text;
    }
    if (name == "finishcompress") {
      EXPECT_LT(d, 0.12 + kPrinted) << l->text;
    }
    if (name == "empty") {
      EXPECT_GT(d, 0.45 - kPrinted) << l->text;
    }
  }
  std::vector<std::string> expected = {"coherent"};
  for (int i = 0; i < 5; ++i) {
    for (const char* p : {"compress", "finishcompress", "coherent"}) expected.push_back(p);
  }
  for (const char* p : {"compress", "coherent", "empty"}) expected.push_back(p);
  EXPECT_EQ(phases, expected);

  const auto squeezes = run.findAll("squeeze counted");
  ASSERT_EQ(squeezes.size(), 5u);
  for (std::size_t i = 0; i < squeezes.size(); ++i) {
    EXPECT_EQ(squeezes[i]->text, "squeeze counted: step " + std::to_string(i + 1));
  }
  // One sphere, made as the palms first came within 0.45 m, and kept after they parted.
  const ArcLine& made = run.at("sphere 1 made between the palms");
  EXPECT_NEAR(made.time, run.at("phase coherent").time, 1e-9);
  EXPECT_EQ(run.find("sphere 2"), nullptr);
  EXPECT_NE(run.at("final:").text.find("phase empty, 5 squeezes"), std::string::npos);
}

TEST(SphereScene, EachNewStepShowsInTheNextCompress) {
  const SceneRun run("sphere");
  // The compress after the fifth squeeze starts from a shine of 50 %.
  const auto compress = run.findAll("phase compress");
  ASSERT_EQ(compress.size(), 6u);
  EXPECT_NE(compress.back()->text.find("step 5, shine 50%"), std::string::npos)
      << compress.back()->text;
}

}  // namespace
}  // namespace scenes_test
