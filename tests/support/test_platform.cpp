/*
 * Describes a platform with null back ends and a data path fixed when the tests are built.
 */
#include "tests/support/test_platform.h"

namespace test_support {

engine::Platform testPlatform() {
  return engine::Platform{.audio = engine::AudioBackend::Null,
                          .drawing = engine::DrawingBackend::Null,
                          .dataPath = MINDFUL_TEST_DATA_ROOT};
}

}  // namespace test_support
