/*
 * Checks keyframed curves: cubic Hermite interpolation between keys, straight extrapolation along
 * the end tangents outside them, and the sorted storage both rely on. A keyframe lists time,
 * value, incoming tangent and outgoing tangent. Special cases are infinite tangents, which make a
 * step, and keys that share a time, which make a jump.
 */
#include "engine/math/curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

struct Sample {
  float t, value;
};

TEST(CurveLinear, IsAStraightLineEverywhere) {
  // The slope is (99 + 99) / 1 = 198, stored in the tangents facing the segment and also followed
  // outside it: at t = -2 the value is -99 - 2 * 198 = -495.
  const Curve c = Curve::linear(0, -99, 1, 99);
  const Sample samples[] = {{-0.5f, -198}, {0, -99},    {0.25f, -49.5f}, {0.5f, 0},
                            {1, 99},       {1.5f, 198}, {-2, -495}};
  for (const auto& s : samples) {
    EXPECT_FLOAT_EQ(c.evaluate(s.t), s.value) << "t = " << s.t;
  }
  ASSERT_EQ(c.length(), 2);
  EXPECT_FLOAT_EQ(c.keys()[0].outTangent, 198);
  EXPECT_FLOAT_EQ(c.keys()[1].inTangent, 198);
  EXPECT_FLOAT_EQ(c.duration(), 1);

  const Curve shifted = Curve::linear(2, 10, 6, 0);
  // The slope is -10 / 4 = -2.5, so one unit past the start gives 7.5, and two units past the end
  // give -5.
  EXPECT_FLOAT_EQ(shifted.evaluate(3), 7.5f);
  EXPECT_FLOAT_EQ(shifted.evaluate(8), -5);
}

TEST(CurveHermite, UsesTangentsScaledByKeyInterval) {
  // Values computed by hand from the Hermite basis with interval 2.
  const Curve c({Keyframe{0, 0, 0, 2}, Keyframe{2, 1, -1, 0.5f}});
  // Tangents are slopes per unit of time, so they are multiplied by the interval of 2. At t = 1
  // this gives 0.125 * 2 * 2 + 0.5 * 1 + 0.125 * 2 * 1 = 1.25.
  const Sample samples[] = {{0.5f, 0.8125f}, {1, 1.25f}, {1.5f, 1.3125f},
                            {2, 1},          {3, 1.5f},  // after last: outTangent 0.5
                            {-1, 0}};                    // before first: inTangent 0 holds
  for (const auto& s : samples) {
    EXPECT_FLOAT_EQ(c.evaluate(s.t), s.value) << "t = " << s.t;
  }
  // Slopes at the ends of the segment match the tangents.
  const float h = 1e-3f;
  EXPECT_NEAR((c.evaluate(h) - c.evaluate(0)) / h, 2.0f, 1e-2f);
  EXPECT_NEAR((c.evaluate(2) - c.evaluate(2 - h)) / h, -1.0f, 1e-2f);
}

TEST(CurveHermite, ContinuousAcrossInteriorKeys) {
  const Curve c({Keyframe{0, 0, 0, 1}, Keyframe{1, 2, 3, 3}, Keyframe{4, -1, 0, 0}});
  const float e = 1e-4f;
  EXPECT_NEAR(c.evaluate(1 - e), 2, 1e-3f);
  EXPECT_FLOAT_EQ(c.evaluate(1), 2);
  EXPECT_NEAR(c.evaluate(1 + e), 2, 1e-3f);
  EXPECT_FLOAT_EQ(c.evaluate(4), -1);
  // The last outgoing tangent is 0, so the curve stays at -1 however far it is followed.
  EXPECT_FLOAT_EQ(c.evaluate(100), -1);
}

TEST(CurveShapes, ConstantAndEaseInOut) {
  const Curve flat = Curve::constant(0, 2, 5);
  for (const float t : {-1.0f, 0.0f, 1.3f, 2.0f, 9.0f}) EXPECT_FLOAT_EQ(flat.evaluate(t), 5) << t;

  // Both ends are flat, so times outside 1 to 3 hold 10 and 20. A quarter of the way in, the value
  // is about 11.56, against 12.5 on a straight line.
  const Curve ease = Curve::easeInOut(1, 10, 3, 20);
  EXPECT_FLOAT_EQ(ease.evaluate(2), 15);
  EXPECT_FLOAT_EQ(ease.evaluate(0), 10);
  EXPECT_FLOAT_EQ(ease.evaluate(4), 20);
  // Slow at the ends: a quarter of the way in time is well under a quarter in value.
  EXPECT_LT(ease.evaluate(1.5f), 12.5f);
  EXPECT_GT(ease.evaluate(2.5f), 17.5f);
}

TEST(CurveEdgeCases, EmptySingleKeyAndSteps) {
  EXPECT_EQ(Curve{}.evaluate(3), 0);
  EXPECT_EQ(Curve{}.length(), 0);
  EXPECT_EQ(Curve{}.duration(), 0);

  const Curve single({Keyframe{1, 4, 2, -1}});
  EXPECT_FLOAT_EQ(single.evaluate(1), 4);
  // A lone key is extended both ways along its tangents: 4 + 2 * (0 - 1) = 2 on the left and 4 - 1
  // * (3 - 1) = 2 on the right.
  EXPECT_FLOAT_EQ(single.evaluate(0), 2);  // inTangent 2 to the left
  EXPECT_FLOAT_EQ(single.evaluate(3), 2);  // outTangent -1 to the right

  const float inf = std::numeric_limits<float>::infinity();
  // An infinite tangent can't go through the cubic formula. The segment holds its left value until
  // the next key's time is reached.
  const Curve stepped({Keyframe{0, 1, 0, inf}, Keyframe{1, 3, inf, 0}});
  EXPECT_FLOAT_EQ(stepped.evaluate(0.99f), 1);
  EXPECT_FLOAT_EQ(stepped.evaluate(1), 3);

  // Two keys at the same time form a jump instead of dividing by zero.
  const Curve jump(
      {Keyframe{0, 0, 0, 0}, Keyframe{1, 1, 0, 0}, Keyframe{1, 5, 0, 0}, Keyframe{2, 5, 0, 0}});
  // At the shared time the later key wins, while just before it the curve still approaches the
  // earlier key's value of 1.
  EXPECT_FLOAT_EQ(jump.evaluate(1), 5);
  EXPECT_NEAR(jump.evaluate(0.999f), 1, 1e-3f);
  EXPECT_FLOAT_EQ(jump.evaluate(1.5f), 5);
}

TEST(CurveKeys, SortedOnConstructionAndInsertion) {
  Curve c({Keyframe{2, 20, 0, 0}, Keyframe{0, 0, 0, 0}});
  EXPECT_EQ(c.keys()[0].time, 0);
  // addKey returns the index where the key landed in time order, so indices held from before an
  // insertion may shift.
  EXPECT_EQ(c.addKey(1, 10), 1);
  EXPECT_EQ(c.addKey(Keyframe{5, 50, 0, 0}), 3);
  EXPECT_EQ(c.addKey(-1, -10), 0);
  ASSERT_EQ(c.length(), 5);
  for (int i = 1; i < c.length(); ++i) {
    EXPECT_LT(c.keys()[static_cast<std::size_t>(i - 1)].time,
              c.keys()[static_cast<std::size_t>(i)].time);
  }
  // Duration runs from the first key to the last, 5 - (-1) = 6, and doesn't start at time 0.
  EXPECT_FLOAT_EQ(c.duration(), 6);
  EXPECT_FLOAT_EQ(c.evaluate(1), 10);
  // Equality includes tangents, so this also fixes that a key added by time and value alone gets
  // flat ones.
  EXPECT_EQ(c, Curve({Keyframe{-1, -10, 0, 0}, Keyframe{0, 0, 0, 0}, Keyframe{1, 10, 0, 0},
                      Keyframe{2, 20, 0, 0}, Keyframe{5, 50, 0, 0}}));
}

}  // namespace
}  // namespace engine
