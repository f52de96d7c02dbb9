/*
 * Runs the Parlomir component against a fake back end whose journal records the calls in order, so
 * the tests can compare exact sequences. The shared fixture builds a world, swaps the fake in
 * before the first frame and subscribes to the two events. Tests then step frames or call the
 * component's callbacks directly, and check the journal, the delivered phrases and the log lines.
 * The tests at the end build worlds of their own for the choice of back end, the Android
 * permissions, copying and the on-screen log.
 */
#include "voice/parlomir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "android/permissions.h"
#include "engine/core/world.h"
#include "engine/render/text.h"
#include "tests/voice/voice_test_support.h"
#include "voice/android_speech_recognizer.h"
#include "voice/desktop_speech_recognizer.h"
#include "voice/log.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

// A back end that writes each call the host makes into a journal.
class FakeRecognizer : public BaseSpeechRecognizer {
 public:
  FakeRecognizer(engine::World& world, Strings& journal)
      : BaseSpeechRecognizer(world), journal_(journal) {}

  void Dispose() override { journal_.push_back("Dispose"); }
  void startListening() override { journal_.push_back("startListening"); }
  void stopListening() override { journal_.push_back("stopListening"); }
  void switchGrammar(const std::string& name) override {
    journal_.push_back("switchGrammar " + name);
  }
  void searchKeyword() override { journal_.push_back("searchKeyword"); }
  void initialization(IParlomir* parent, const std::string& language,
                      std::vector<GrammarFileStruct>& grammars, const std::string& keyword,
                      const std::string& microphone) override {
    // Commands of all grammars run together in brackets without the grammar names: {"lamb plum",
    // "home"} and {"bom"} give "[lamb plum][home][bom]".
    std::string commands;
    for (const auto& g : grammars) {
      for (const auto& c : g.commands) commands += "[" + c + "]";
    }
    journal_.push_back("initialization " + parent->getObjectName() + " " + language + " " +
                       commands + " " + keyword + " " + microphone + " timeout " +
                       std::to_string(timeoutInterval()));
  }
  void processing() override { journal_.push_back("processing"); }
  void setVadThreshold(double v) override {
    journal_.push_back("setVadThreshold " + std::to_string(v));
  }
  // The base runs first, so the journal line also shows that its handling returned.
  void onInitResult(const std::string& v) override {
    BaseSpeechRecognizer::onInitResult(v);
    journal_.push_back("onInitResult " + v);
  }

 protected:
  void setKeywordThreshold(double v) override {
    // Sixteen significant digits tell a float widened to double from a true double: 1e-10f prints
    // as 1.000000013351432e-10, not as 1e-10.
    char text[40];
    std::snprintf(text, sizeof text, "keywordThreshold %.16g", v);
    journal_.push_back(text);
  }
  void freeResource() override {}

 private:
  // Held by reference, so the journal must outlive the world that owns the back end.
  Strings& journal_;
};

class ParlomirTest : public ::testing::Test {
 protected:
  // The component is already attached when this body runs, because the member initialisers come
  // first. No frame has passed yet, so the fake is the one that gets initialised.
  ParlomirTest() {
    voice.setSpeechRecognizer(std::make_unique<FakeRecognizer>(world, journal));
    // Capitals are mixed in so that a test can see which texts are lower-cased and which pass
    // unchanged.
    voice.grammarStructs = {{"first", {"Lamb PLUM", "home"}}, {"second", {"Bom"}}};
    voice.RecognitionResult.addListener([this](const std::string& s) { delivered.push_back(s); });
    voice.InitResult.addListener([this](bool ok) { inits.push_back(ok); });
  }

  // Tests call this before their first frame or without running one. In the first case the log's
  // greeting is written during that frame, in the second it never appears.
  Log& addLog() {
    engine::SceneObject& o = world.createObject("Log");
    o.addComponent<engine::Text>();
    Log& l = o.addComponent<Log>();
    voice.log = l;
    return l;
  }
  // The log's lines without their time stamps, newest first.
  static Strings lines(const Log& log) {
    Strings out;
    std::string text = log.text();
    // The stamp "[hh:mm:ss] " takes 11 characters, which are skipped. Every line must end in LF,
    // as Log writes them, because the next start is computed from it.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      out.push_back(text.substr(at + 11, end - at - 11));
      at = end + 1;
    }
    return out;
  }
  // Tests take journal.size() as a mark and pass it here, which leaves out the calls made by the
  // frames before it.
  Strings since(std::size_t from) const {
    return Strings(journal.begin() + static_cast<std::ptrdiff_t>(from), journal.end());
  }

  // Declared before the world, which still calls the back end while it is torn down.
  Strings journal;
  Strings delivered;
  std::vector<bool> inits;
  engine::World world;
  // These two references are filled from the world, so they have to stay below it in the
  // declaration order.
  engine::SceneObject& voiceObject = world.createObject("Voice");
  Parlomir& voice = voiceObject.addComponent<Parlomir>();
};

TEST_F(ParlomirTest, InitialisesTheBackEndOnceOnTheFirstFrameFromItsFields) {
  voice.lang = Parlomir::language::de_DE;
  voice.keyword = "Bom";
  voice.microphoneIndex = 3;
  voice.pairsOfGraphemePhonemes = {{"zorg", "Z AO R G"}, {"bom", "B OW M"}};
  world.step(kFrame);
  world.step(kFrame);
  // Two frames give one set-up but two "processing" entries, so the first frame already processes
  // after initialising. Both thresholds must arrive before initialization. The keyword keeps its
  // capital while the commands are lower-cased, and the microphone index travels as text.
  EXPECT_EQ(journal,
            (Strings{"keywordThreshold 1.000000013351432e-10", "setVadThreshold 4.000000",
                     "initialization Voice de_DE [lamb plum][home][bom] Bom 3 timeout 100.000000",
                     "processing", "processing"}));
  EXPECT_EQ(voice.grammarStructs[0].commands,
            (Strings{"lamb plum", "home"}));  // lower-cased in place
}

TEST_F(ParlomirTest, WithoutAKeywordEveryResultIsDelivered) {
  Log& log = addLog();
  world.step(kFrame);
  const std::size_t mark = journal.size();
  voice.onRecognitionResult("lamb");
  voice.onRecognitionResult("home");
  EXPECT_EQ(delivered, (Strings{"lamb", "home"}));
  EXPECT_EQ(since(mark), Strings{});  // no search switching
  // Only the last phrase is left: each recognised result clears the log before it writes its own
  // line.
  EXPECT_EQ(lines(log), (Strings{"<color=green>recognized [home]</color>"}));
}

// Two states are traced here. The keyword is swallowed and opens the first grammar; the next
// phrase is delivered and sends the back end back to searching for the keyword.
TEST_F(ParlomirTest, TheKeywordOnlySwitchesToTheFirstGrammarAndThePhraseAfterItIsDelivered) {
  voice.keyword = "bom";
  Log& log = addLog();
  world.step(kFrame);
  const std::size_t mark = journal.size();

  voice.onRecognitionResult("bom");
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(since(mark), (Strings{"switchGrammar first"}));
  // The greeting from the first frame is gone too, so detecting the keyword also clears the log.
  EXPECT_EQ(lines(log), (Strings{"<color=green>keyword [bom] detected</color>"}));

  voice.onRecognitionResult("home");
  EXPECT_EQ(delivered, (Strings{"home"}));
  EXPECT_EQ(since(mark), (Strings{"switchGrammar first", "searchKeyword"}));
  // Newest first: the log was cleared, then "recognized" was written, and "waiting" followed when
  // the search resumed.
  EXPECT_EQ(lines(log), (Strings{"<color=blue>keyword [bom] waiting...</color>",
                                 "<color=green>recognized [home]</color>"}));

  // The comparison is exact: another case is an ordinary phrase.
  voice.onRecognitionResult("BOM");
  EXPECT_EQ(delivered, (Strings{"home", "BOM"}));
  EXPECT_EQ(since(mark).back(), "searchKeyword");
}

// With an empty grammar list there is no first entry to take, so the component reports this to the
// engine log and leaves the back end alone. No frame is run, which is why the whole journal can be
// compared with an empty one.
TEST_F(ParlomirTest, AKeywordWithoutGrammarsSwitchesNothing) {
  voice.keyword = "bom";
  voice.grammarStructs.clear();
  engine::LogCapture capture(world.logger());
  voice.onRecognitionResult("bom");
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(journal, Strings{});
  EXPECT_TRUE(capture.containsSubstring("no grammar to switch to"));
}

TEST_F(ParlomirTest, ListeningStartsOnceUntilStopped) {
  voice.keyword = "bom";
  Log& log = addLog();
  world.step(kFrame);
  // A line that must vanish, showing that a start clears the log before it writes "waiting".
  log.add("old line");
  const std::size_t mark = journal.size();
  voice.onStartListening();
  voice.onStartListening();
  EXPECT_EQ(lines(log), (Strings{"<color=blue>keyword [bom] waiting...</color>"}));
  voice.onStopListening();
  voice.onStopListening();
  // Written after the stop, so its absence below shows that the second real start clears the log
  // again.
  log.add("another line");
  voice.onStartListening();
  EXPECT_EQ(lines(log), (Strings{"<color=blue>keyword [bom] waiting...</color>"}));
  Strings calls = since(mark);
  std::erase(calls, "processing");
  // Four of the calls would repeat or follow a state already reached, but only changes of state
  // get through: start, stop, start.
  EXPECT_EQ(calls, (Strings{"startListening", "stopListening", "startListening"}));
}

TEST_F(ParlomirTest, InitResultsErrorsAndLogTextsGoToTheLog) {
  Log& log = addLog();
  voice.onInitResult("true");
  voice.onInitResult("false");
  voice.onError("broken");
  voice.onRecieveLogMess("progress");
  // Switching Enable off mutes log texts from here on, so "hidden" must not show up below.
  voice.Enable = false;
  voice.onRecieveLogMess("hidden");
  EXPECT_EQ(inits, (std::vector<bool>{true, false}));
  // The result is passed on to the back end whether it is true or false, and the error is not.
  EXPECT_EQ(journal, (Strings{"onInitResult true", "onInitResult false"}));
  // Lines pile up here instead of replacing each other, so they read in the reverse order of the
  // calls. No frame has run, hence no greeting at the bottom.
  EXPECT_EQ(lines(log), (Strings{"log:progress", "<color=red>crash:broken</color>",
                                 "<color=green>init complete:false</color>",
                                 "<color=green>init complete:true</color>"}));
}

// The log reference is left unset, and each callback that would write to it has to cope with that.
// Listening is started as well because it clears the log before writing.
TEST_F(ParlomirTest, WithoutALogTextsAreDroppedAndResultsStillDelivered) {
  voice.onError("broken");
  voice.onRecieveLogMess("progress");
  voice.onStartListening();
  voice.onRecognitionResult("lamb");
  EXPECT_EQ(delivered, (Strings{"lamb"}));
}

TEST_F(ParlomirTest, DestructionDisposesTheBackEnd) {
  world.destroy(voiceObject);
  world.step(kFrame);
  // Being the last entry shows that no processing call reaches the back end after it was disposed,
  // and the count below rules out a second disposal.
  EXPECT_EQ(journal.back(), "Dispose");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Dispose"), 1);
}

TEST(ParlomirBackEnd, IsChosenByPlatform) {
  engine::World desktop;
  EXPECT_NE(dynamic_cast<DesktopSpeechRecognizer*>(
                desktop.createObject("Voice").addComponent<Parlomir>().speechRecognizer()),
            nullptr);
  engine::World phone;
  // The platform has to be set before the component is added: the back end is read straight after
  // that, without a frame in between.
  phone.application().setPlatform(engine::RuntimePlatform::Android);
  EXPECT_NE(dynamic_cast<AndroidSpeechRecognizer*>(
                phone.createObject("Voice").addComponent<Parlomir>().speechRecognizer()),
            nullptr);
}

TEST(ParlomirAndroid, AsksForBothPermissionsOnItsFirstFrameAndWaitsForThem) {
  Strings journal;
  engine::World world;
  world.application().setPlatform(engine::RuntimePlatform::Android);
  auto& permissions = world.service<android::Permissions>();
  // The user refuses, so the requests are recorded but nothing is granted until the test does it
  // by hand.
  permissions.setUserAnswer(false);
  auto& voice = world.createObject("Voice").addComponent<Parlomir>();
  voice.setSpeechRecognizer(std::make_unique<FakeRecognizer>(world, journal));
  voice.grammarStructs = {{"g", {"lamb"}}};
  // Several frames pass without permission, to show that the requests are not repeated and that
  // the back end is not even given its thresholds.
  for (int i = 0; i < 3; ++i) world.step(kFrame);
  EXPECT_EQ(permissions.requests(), (Strings{"android.permission.RECORD_AUDIO",
                                             "android.permission.WRITE_EXTERNAL_STORAGE"}));
  EXPECT_TRUE(journal.empty());
  permissions.setGranted(android::kRecordAudio, true);
  world.step(kFrame);
  EXPECT_TRUE(journal.empty());  // both are needed
  permissions.setGranted(android::kWriteExternalStorage, true);
  world.step(kFrame);
  world.step(kFrame);
  // Two thresholds, one initialization and one "processing" for each of the two frames since the
  // second grant make five. The assertion stops the test before journal[2] could be read out of
  // range.
  ASSERT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal[2].rfind("initialization Voice en_US [lamb]", 0), 0u);
  EXPECT_EQ(permissions.requests().size(), 2u);  // asked only on the first frame
}

TEST(ParlomirCopy, KeepsTheSettingsAndMakesItsOwnBackEnd) {
  Strings delivered;
  engine::World world;
  engine::SceneObject& original = world.createObject("Voice");
  auto& voice = original.addComponent<Parlomir>();
  voice.keyword = "bom";
  voice.grammarStructs = {{"g", {"lamb"}}};
  voice.RecognitionResult.addListener([&](const std::string& s) { delivered.push_back(s); });
  engine::SceneObject& copy = world.instantiate(original);
  auto* twin = copy.getComponent<Parlomir>();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->keyword, "bom");
  EXPECT_EQ(twin->grammarStructs[0].commands, (Strings{"lamb"}));
  ASSERT_NE(twin->speechRecognizer(), nullptr);
  // A shared back end would be driven and disposed by two components, so the copy must own a
  // different one.
  EXPECT_NE(twin->speechRecognizer(), voice.speechRecognizer());
  twin->onRecognitionResult("home");  // the copy raises the same bound event
  EXPECT_EQ(delivered, (Strings{"home"}));
}

TEST(OnScreenLog, PutsEachStampedLineOnTopAndCopiesItToTheEngineLog) {
  engine::World world;
  engine::LogCapture capture(world.logger());
  engine::SceneObject& o = world.createObject("Log");
  auto& text = o.addComponent<engine::Text>();
  auto& log = o.addComponent<Log>();
  // Without this frame the greeting would not yet be under "second", and the pattern below needs
  // both lines.
  world.step(kFrame);  // its first frame writes the greeting
  log.add("second");
  const std::regex shape(R"(\[\d\d:\d\d:\d\d\] second\n\[\d\d:\d\d:\d\d\] log init!\n)");
  EXPECT_TRUE(std::regex_match(text.text(), shape)) << text.text();
  // The text looked for is the whole two-line display, so the engine log receives the full
  // contents and not just the added line.
  EXPECT_TRUE(capture.contains(text.text()));
  log.clear();
  // Clearing has to empty both the visible text component and the log's own text, or the next line
  // would bring the old ones back.
  EXPECT_EQ(text.text(), "");
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace voice::test
