/*
 * Checks the game level in which spoken words fill seven chakras one after another. LevelTest
 * builds a level with seven markers, a progress text and a voice component whose back end only
 * notes the request to listen. Tests pass words straight to Recognize(), then step the world so
 * that the accepted word's filling runs for about five seconds and adds a seventh. Words spoken in
 * the opening grace period fill nothing, so tests that need a filling call passGrace() first.
 */
#include "portal_experience/lvl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/text.h"
#include "portal_experience/chakra_control.h"
#include "tests/voice/voice_test_support.h"
#include "voice/parlomir.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

// A back end that only notes whether listening was asked for.
class ListeningProbe : public BaseSpeechRecognizer {
 public:
  // Keeps a reference to the caller's flag, which must therefore outlive the probe.
  ListeningProbe(engine::World& world, bool& started)
      : BaseSpeechRecognizer(world), started_(started) {}
  void startListening() override { started_ = true; }
  void switchGrammar(const std::string&) override {}
  void searchKeyword() override {}
  void initialization(IParlomir*, const std::string&, std::vector<GrammarFileStruct>&,
                      const std::string&, const std::string&) override {}
  void setVadThreshold(double) override {}

 protected:
  void setKeywordThreshold(double) override {}
  void freeResource() override {}

 private:
  bool& started_;
};

class LevelTest : public ::testing::Test {
 protected:
  // Runs after all members are built, so the level can be wired to the voice, the text and the
  // markers before its first frame. Alpha starts at 0, so any later value was set by the level.
  LevelTest() {
    world.logger().removeStandardErrorSink();
    voice.setSpeechRecognizer(std::make_unique<ListeningProbe>(world, listening));
    for (int i = 0; i < 7; ++i) {
      auto& marker =
          world.createObject("Chakra " + std::to_string(i + 1)).addComponent<ChakraControl>();
      marker.alpha = 0;
      level.stack.emplace_back(marker);
      markers.push_back(&marker);
    }
    level.GVC = voice;
    level.T = text;
  }

  // Rounds to whole frames at 72 per second, so 0.9 s is 65 frames and 5.1 s is 367, just past a
  // five-second limit.
  void run(double seconds) {
    const auto frames = static_cast<int>(std::lround(seconds * 72));
    for (int i = 0; i < frames; ++i) world.step(kFrame);
  }
  // Past the opening grace period, with nothing filling.
  void passGrace() { run(5.1); }
  ChakraControl& marker(int i) { return *markers[static_cast<std::size_t>(i)]; }
  float scale(int i) { return marker(i).transform().localScale().x; }

  // Declared before the world, so it is still there while the world and the probe that refers to
  // it are destroyed.
  bool listening = false;
  engine::World world;
  voice::Parlomir& voice = world.createObject("Voice").addComponent<voice::Parlomir>();
  engine::Text& text = world.createObject("Progress").addComponent<engine::Text>();
  lvl& level = world.createObject("Level").addComponent<lvl>();
  std::vector<ChakraControl*> markers;
};

// The word lists exist after the first frame. Counting that frame, the first check comes after 66
// frames and the second after 80, on either side of the 72 that make a second.
TEST_F(LevelTest, StartsWithTheSevenChakrasAndAsksToListenAfterOneSecond) {
  world.step(kFrame);
  EXPECT_EQ(level.Recogs, lvl::seedSyllables());
  ASSERT_EQ(level.approve.size(), 7u);
  EXPECT_EQ(level.approve[1], (Strings{"van", "rom", "lamb", "mom", "one", "warm"}));
  run(0.9);
  EXPECT_FALSE(listening);
  run(0.2);
  EXPECT_TRUE(listening);
}

// The word is spoken at 2 s and looked at again at 5.5 s, after the grace period: the filling is
// off and the level still zero. The same word spoken afterwards completes, giving 1/7, shown as
// 14%, and a finished filling clears Word where a cancelled one did not.
TEST_F(LevelTest, AWordInTheOpeningGraceIsLoggedButFillsNothing) {
  engine::LogCapture capture(world.logger());
  run(2);
  level.Recognize("lamb");
  EXPECT_TRUE(capture.contains("Recognize lamb"));
  EXPECT_EQ(level.Word, "ЛАМ");
  run(3.5);
  EXPECT_FALSE(level.pumpit);
  EXPECT_EQ(level.currentLVL, 0.0f);
  EXPECT_EQ(level.Word, "ЛАМ");  // cancelled, not finished
  level.Recognize("lamb");
  run(5.1);
  EXPECT_NEAR(level.currentLVL, 1.0f / 7, 0.003f);
  EXPECT_EQ(text.text(), "Chakra: 1: 14%");
  EXPECT_EQ(level.Word, "");
}

// Matching is case-sensitive. The run of 2 s and then 3.1 s adds up to one filling, so the word in
// between neither restarts nor extends it.
TEST_F(LevelTest, WordsDuringAFillingAndOtherCasesAreIgnored) {
  passGrace();
  engine::LogCapture capture(world.logger());
  level.Recognize("LAMB");
  level.Recognize("Lamb");
  EXPECT_FALSE(level.pumpit);
  level.Recognize("lamb");
  run(2);
  const float during = level.pumpitTime;
  level.Recognize("plum");
  EXPECT_EQ(level.pumpitTime, during);    // the filling keeps its five seconds
  EXPECT_EQ(capture.lines().size(), 1u);  // only the accepted word is logged
  run(3.1);
  EXPECT_NEAR(level.currentLVL, 1.0f / 7, 0.003f);
}

TEST_F(LevelTest, EachChakraAcceptsOnlyItsOwnWords) {
  world.step(kFrame);
  const Strings words = {"home", "bom", "lamb", "rom", "on", "van", "bomb", "hum"};
  // Per chakra, which of `words` it takes.
  const std::vector<std::vector<bool>> accepted = {
      {false, false, true, false, false, false, false, false},
      {false, false, true, true, false, true, false, false},
      {false, false, false, true, false, false, false, false},
      {false, true, false, false, false, false, false, false},
      {true, true, false, false, false, false, false, true},
      {true, true, false, false, true, false, true, false},
      {true, true, false, false, false, false, true, false},
  };
  for (int chakra = 0; chakra < 7; ++chakra) {
    for (std::size_t w = 0; w < words.size(); ++w) {
      // Both fields are reset before each word, because a running filling would make Recognize()
      // ignore the next one. No frames pass in the loop, so nothing fills in the meantime.
      level.current = chakra;
      level.pumpit = false;
      level.Recognize(words[w]);
      EXPECT_EQ(level.pumpit, accepted[static_cast<std::size_t>(chakra)][w])
          << "chakra " << chakra + 1 << " " << words[w];
    }
  }
}

// A filling ends on a whole frame, so seven of them can add up to slightly more than a full
// chakra. What is left over starts the next chakra, and stays below 0.01. The finished marker
// returns to scale 1 and full alpha, while the current one shows 0.2 plus 0.8 times its level.
TEST_F(LevelTest, TheSeventhFillingFillsTheChakraAndCarriesItsRestOver) {
  passGrace();
  for (int filling = 0; filling < 7; ++filling) {
    ASSERT_EQ(level.current, 0) << filling;
    level.Recognize("lamb");
    ASSERT_TRUE(level.pumpit);
    while (level.pumpit) world.step(kFrame);
  }
  EXPECT_EQ(level.current, 1);
  EXPECT_GT(level.currentLVL, 0.0f);  // the last frames of the seventh filling went to chakra 2
  EXPECT_LT(level.currentLVL, 0.01f);
  EXPECT_EQ(scale(0), 1.0f);
  EXPECT_NEAR(marker(0).alpha, 1.0f, 0.01f);
  EXPECT_EQ(marker(1).alpha, level.currentLVL * 0.8f + 0.2f);
}

TEST_F(LevelTest, TheCurrentMarkerPulsesAndTheTextShowsTheProgress) {
  passGrace();
  level.current = 2;
  level.currentLVL = 0.43f;
  // Both start outside the pulse's range of 1.0 to 1.2, so the first frame replaces them.
  float lowest = 2, highest = 0;
  for (int i = 0; i < 72; ++i) {
    world.step(kFrame);
    lowest = std::min(lowest, scale(2));
    highest = std::max(highest, scale(2));
    // The expected pulse is a triangle wave: p runs from 0 to 0.4, so the scale climbs from 1.0 at
    // p = 0 to 1.2 at p = 0.2 and falls back. Since x moves at half the speed of time, a cycle
    // takes 0.8 s and the 72 frames cover a whole one.
    const float x = 0.5f * world.time().time();
    const float p = x - 0.4f * std::floor(x / 0.4f);
    EXPECT_NEAR(scale(2), 1.2f - std::fabs(p - 0.2f), 1e-5f);
  }
  EXPECT_NEAR(lowest, 1.0f, 0.01f);
  EXPECT_NEAR(highest, 1.2f, 0.01f);
  EXPECT_EQ(text.text(), "Chakra: 3: 43%");
  EXPECT_EQ(scale(1), 1.0f);
}

// A filling adds 1/7 in five seconds, so half a second brings about 0.014 and lifts 0.995 past 1.
// `current` then becomes 7, one past the last marker, and from there neither time nor words may
// change the level or its text.
TEST_F(LevelTest, AfterTheSeventhChakraNothingMoreHappens) {
  passGrace();
  level.current = 6;
  level.currentLVL = 0.995f;
  level.Recognize("home");
  run(0.5);
  EXPECT_EQ(level.current, 7);
  EXPECT_EQ(scale(6), 1.0f);
  const std::string last = text.text();
  EXPECT_EQ(last, "Chakra: 7: 100%");
  run(6);
  level.Recognize("home");
  run(1);
  EXPECT_EQ(level.current, 7);
  EXPECT_EQ(text.text(), last);
}

// No voice, text or full set of markers is attached. The six seconds of frames get past the grace
// period, and the filling must then still advance even though the current marker is null.
TEST(LevelWithoutItsScene, IgnoresWordsBeforeItStartsAndMissingMarkers) {
  engine::World world;
  world.logger().removeStandardErrorSink();
  auto& level = world.createObject("Level").addComponent<lvl>();
  level.Recognize("lamb");  // no lists yet
  EXPECT_FALSE(level.pumpit);
  auto& marker = world.createObject("Chakra").addComponent<ChakraControl>();
  level.stack = {marker, nullptr};
  for (int i = 0; i < 72 * 6; ++i) world.step(kFrame);
  level.current = 1;  // a marker that is gone is skipped
  level.Recognize("lamb");
  for (int i = 0; i < 72; ++i) world.step(kFrame);
  EXPECT_GT(level.currentLVL, 0.0f);
}

}  // namespace
}  // namespace voice::test
