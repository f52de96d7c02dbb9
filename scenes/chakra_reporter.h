// Watches the chakra level and reports what a person would follow: each word the voice
// component delivers (and whether the level took it), the progress text after each filling,
// each chakra filled and the end of the level. Lines go to the run's timeline when there is one
// and are kept in memory. With a trace it writes one CSV row per frame: the game time, the chakra
// being filled, its fill level, whether a filling runs, the words heard and accepted and the
// chakras filled. Ends the run when the level is complete, or a few
// seconds after a chant played from a file has ended.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class lvl;

namespace scenes {

class ChakraReporter : public engine::Component {
 public:
  struct Line {
    double time;  // game time, seconds
    std::string text;
  };

  engine::Ref<lvl> level;

  // Bound after the level's own listener, so the level has already judged the word.
  void heard(const std::string& word);

  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<std::string>& words() const { return words_; }
  const std::vector<std::string>& acceptedWords() const { return accepted_; }
  int chakrasFilled() const { return filled_; }
  bool complete() const { return complete_; }

 protected:
  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  void report(std::string text);
  void writeTraceRow(const lvl& l);
  static std::string progress(const lvl& l);

  std::shared_ptr<std::ostream> trace_;

  std::vector<Line> lines_;
  std::vector<std::string> words_;
  std::vector<std::string> accepted_;
  double startedAt_ = 0;
  int current_ = 0;
  int filled_ = 0;
  bool pumping_ = false;
  bool complete_ = false;
  double runOutAt_ = -1;  // when the chant's file ran out
};

}  // namespace scenes
