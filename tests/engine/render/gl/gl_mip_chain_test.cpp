#include "engine/render/gl/gl_mip_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

struct Halving {
  const char* name;
  int width, height;
  std::vector<Color32> image;
  int halfWidth, halfHeight;
  std::vector<Color32> half;
};

class HalveImage : public ::testing::TestWithParam<Halving> {};

TEST_P(HalveImage, AveragesTwoByTwoWithRounding) {
  const Halving& c = GetParam();
  std::vector<Color32> half{{9, 9, 9, 9}};  // whatever was there before is replaced
  halveImage(c.image, c.width, c.height, half);
  EXPECT_EQ(half, c.half);
  EXPECT_EQ(half.size(), static_cast<std::size_t>(c.halfWidth * c.halfHeight));
}

INSTANTIATE_TEST_SUITE_P(
    Images, HalveImage,
    ::testing::Values(
        // (0 + 1 + 2 + 3 + 2) / 4 rounds 1.5 up; 255s stay 255; 1 + 0 + 0 + 0 rounds to 0.
        Halving{"TwoByTwo",
                2,
                2,
                {{0, 255, 1, 10}, {1, 255, 0, 20}, {2, 255, 0, 30}, {3, 255, 0, 41}},
                1,
                1,
                {{2, 255, 0, 25}}},
        Halving{"FourByTwoKeepsColumnsApart",
                4,
                2,
                {{0, 0, 0, 0},
                 {0, 0, 0, 0},
                 {200, 0, 0, 0},
                 {200, 0, 0, 0},
                 {0, 0, 0, 0},
                 {0, 0, 0, 0},
                 {200, 0, 0, 0},
                 {200, 0, 0, 0}},
                2,
                1,
                {{0, 0, 0, 0}, {200, 0, 0, 0}}},
        // One column: the next level stays one column wide, rows pair up.
        Halving{"OneByFour",
                1,
                4,
                {{10, 0, 0, 0}, {20, 0, 0, 0}, {30, 0, 0, 0}, {50, 0, 0, 0}},
                1,
                2,
                {{15, 0, 0, 0}, {40, 0, 0, 0}}},
        // An odd width leaves the last column out of the halved level, as GL's sizes do.
        Halving{"ThreeByOne",
                3,
                1,
                {{0, 0, 0, 0}, {100, 0, 0, 0}, {255, 0, 0, 0}},
                1,
                1,
                {{50, 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<Halving>& paramInfo) {
      return std::string(paramInfo.param.name);
    });

}  // namespace
}  // namespace engine::test
