// A small on-screen log: each line gets a time stamp and goes on top; the text element on the
// same object shows it (colour markup included) and the engine log gets a copy.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace voice {

class Log : public engine::Component {
 public:
  // "[HH:mm:ss] " + str + LF, above the previous text; the text is never cut.
  void add(const std::string& str);
  void clear();
  const std::string& text() const { return text_; }

 protected:
  void awake() override;
  void start() override;

 private:
  engine::Ref<engine::Text> log;
  std::string text_;  // kept here too, so a log without a text element still works
};

}  // namespace voice
