// The Java side of the build: the classes it ships, each a C++ stand-in, registered with every
// new Java runtime.
#include <memory>
#include <string>

#include "android/android_java.h"
#include "android/java_runtime.h"
#include "android/sim/player_activity.h"
#include "android/sim/recognizer_bridge.h"

namespace android {

void registerJavaSide(JavaRuntime& runtime) {
  runtime.registerClass(std::string(kPlayerClass), std::make_shared<PlayerClass>());
  runtime.registerClass(std::string(kRecognizerBridgeClass),
                        std::make_shared<RecognizerBridgeClass>());
}

}  // namespace android
