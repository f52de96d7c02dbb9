/*
 * Keeps the whole log as one string, newest line first, and pushes it to the text element, if
 * there is one, after each change.
 */
#include "voice/log.h"

#include <ctime>

#include "engine/core/world.h"
#include "engine/render/text.h"

namespace voice {

namespace {

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  // "[12:34:56] " takes 11 characters and a terminator, which fits the 16-byte buffer.
  const std::size_t n = std::strftime(buffer, sizeof buffer, "[%H:%M:%S] ", &local);
  return std::string(buffer, n);
}

}  // namespace

void Log::awake() { log = getComponent<engine::Text>(); }

void Log::start() { add("log init!"); }

void Log::add(const std::string& str) {
  text_ = timeStamp() + str + "\n" + text_;
  if (engine::Text* element = log.get()) element->setText(text_);
  world().logger().info(text_);
}

void Log::clear() {
  text_.clear();
  if (engine::Text* element = log.get()) element->setText("");
}

}  // namespace voice
