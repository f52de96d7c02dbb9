// The chakra level: the user fills seven chakras, root to crown, by chanting each one's seed
// syllable. One second after the level starts it asks the voice component to listen; the scene
// binds the component's `RecognitionResult` to `Recognize`. Each accepted word fills the current
// chakra by one step of `steps` over `maxPumpIt` seconds; its marker brightens as it fills and
// pulses while current, and `T` shows the chakra number and percentage. Words heard in the
// first five seconds are accepted and at once cancelled.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace engine {
class Text;
}
namespace voice {
class Parlomir;
}
class ChakraControl;

class lvl : public engine::Component {
 public:
  std::vector<engine::Ref<ChakraControl>> stack;  // the seven markers, root first
  engine::Ref<voice::Parlomir> GVC;
  float loudness = 0;  // set on each accepted word; nothing reads it
  float smooth = 0.1f;
  float pumpitTime = 0;  // seconds the running filling has lasted
  bool pumpit = false;   // a filling is running
  int current = 0;       // the chakra being filled, 0 = root
  float currentLVL = 0;  // its fill level, 0..1
  int steps = 7;         // fillings per chakra
  float maxPumpIt = 5;   // seconds per filling
  // Per chakra, the recognizer words accepted for it; filled when the level starts.
  std::vector<std::vector<std::string>> approve;
  std::vector<std::string> Recogs;  // per chakra, its seed syllable
  std::string Word;                 // the syllable being filled; empty between fillings
  engine::Ref<engine::Text> T;
  bool firstSkip = true;
  bool init = false;

  // One recognized word; exact, case-sensitive comparison with the current chakra's list.
  void Recognize(const std::string& s);
  // Waits a second, then asks the voice component to listen.
  engine::Sequence SwitchToReco(bool recog);
  void SetSmooth(float f) { smooth = f; }

  // The tables the level starts with: per chakra its syllable and its accepted words.
  static std::vector<std::string> seedSyllables();
  static std::vector<std::vector<std::string>> approvedWords();

 protected:
  void start() override;
  void update() override;

 private:
  ChakraControl* marker(int index) const;

  float time = 0;  // opening grace counted so far; stops at 5
};
