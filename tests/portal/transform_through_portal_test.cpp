// The mapping through a portal pair: local (x, y, z) at the entry becomes (−x, y, −z) at the
// partner, offsets scale with the partner's surface, directions are only rotated.
#include "portal/transform_through_portal.h"

#include <gtest/gtest.h>

#include "portal_test_support.h"

namespace Quendal::Luminarch::test {
namespace {

class Mapping : public ::testing::Test {
 protected:
  // Entry and partner placed and turned arbitrarily, so the rules cannot pass by accident.
  void build(float partnerScale) {
    entry = makePortal(world, "Entry", {{1, 2, 3}, Quaternion::euler(10, 30, 0)});
    partner =
        makePortal(world, "Partner",
                   {{-20, 5, 40}, Quaternion::euler(0, -70, 15), Vector3::one() * partnerScale});
    pair(*entry.portal, *partner.portal);
  }
  const engine::Transform& s() const { return entry.surface->transform(); }
  const engine::Transform& d() const { return partner.surface->transform(); }

  QuietWorld world;
  PortalParts entry{};
  PortalParts partner{};
};

TEST_F(Mapping, EntryLocalPointsLandMirroredAtThePartner) {
  build(1);
  struct Case {
    Vector3 entryLocal;
    Vector3 partnerLocal;
  };
  const Case cases[] = {
      {{1, 2, -3}, {-1, 2, 3}},       // 3 in front of the entry: 3 behind the partner
      {{0, 0, 0.5f}, {0, 0, -0.5f}},  // just through the entry: in front of the partner
  };
  for (const Case& c : cases) {
    const Vector3 mapped =
        TransformThroughPortal::point(s(), d(), s().transformPoint(c.entryLocal));
    EXPECT_TRUE(near(d().inverseTransformPoint(mapped), c.partnerLocal)) << c.entryLocal.toString();
  }
}

TEST_F(Mapping, APartnerTwiceTheSizeDoublesDistancesAndTheScaleRatio) {
  build(2);
  const Vector3 p = s().transformPoint({0, 0, -3});
  const Vector3 mapped = TransformThroughPortal::point(s(), d(), p);
  EXPECT_NEAR(Vector3::distance(mapped, d().position()), 6.0f, 1e-4f);
  EXPECT_FLOAT_EQ(TransformThroughPortal::scaleRatio(s(), d()), 2.0f);

  const Vector3 v{0.3f, -1.2f, 2.5f};
  EXPECT_NEAR(TransformThroughPortal::direction(s(), d(), v).magnitude(), v.magnitude(), 1e-5f);
  // Looking into the entry means looking out of the partner's front.
  const Quaternion look = TransformThroughPortal::rotation(s(), d(), s().rotation());
  EXPECT_TRUE(near(look * Vector3::forward(), -d().forward()));
}

}  // namespace
}  // namespace Quendal::Luminarch::test
