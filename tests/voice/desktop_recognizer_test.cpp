/*
 * Checks the desktop speech back end through a recording api object that notes the calls and
 * samples it receives. In the DesktopTest fixture, a test writes a microphone file, builds the
 * back end with make(), then runs initialise(), startListening() and frame(), in that order.
 * Samples travel from the file through the world's microphone into the back end, which passes them
 * on as bytes that end up in api->pcm. Results, logs and errors come out at the host. Tests
 * compare these lists exactly, so the order of calls counts, and setting an entry of api->answers
 * to 0 makes that call fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/microphone.h"
#include "engine/core/world.h"
#include "tests/support/test_platform.h"
#include "tests/voice/voice_test_support.h"
#include "voice/desktop_speech_recognizer.h"
#include "voice/parlomir.h"

namespace voice::test {
namespace {

using Strings = std::vector<std::string>;

// Full scale is 32767, so 0.5 becomes 16383.5, which rounds to 16384 = 0x4000 and is stored as
// 0x00, 0x40. Clamping happens on the integer range: −2.0 ends at −32768 although −1.0 gives just
// −32767. NaN becomes silence.
TEST(PcmConversion, ScalesRoundsHalfToEvenAndWritesLowByteFirst) {
  struct Case {
    float sample;
    std::uint8_t low, high;
  };
  const Case cases[] = {
      {0.5f, 0x00, 0x40},                               // 16383.5 goes to the even 16384
      {-1.0f, 0x01, 0x80},                              // −32767
      {1.0f, 0xFF, 0x7F},                               // 32767
      {0.0f, 0x00, 0x00},          {2.0f, 0xFF, 0x7F},  // beyond full scale: clamped, not wrapped
      {-2.0f, 0x00, 0x80},                              // −32768
      {std::nanf(""), 0x00, 0x00},
  };
  for (const Case& c : cases) {
    // No expected byte is 0xAA, so a byte that toPcm16 leaves unwritten shows up as a mismatch.
    std::uint8_t low = 0xAA, high = 0xAA;
    DesktopSpeechRecognizer::toPcm16(c.sample, low, high);
    EXPECT_EQ(low, c.low) << c.sample;
    EXPECT_EQ(high, c.high) << c.sample;
  }
}

// A back end over the recording library stand-in, with a file microphone playing `samples`.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() { world.logger().removeStandardErrorSink(); }

  // A failed ASSERT in a helper ends the helper but not the calling test, which then goes on
  // without a microphone.
  void useMicrophone(const std::vector<std::int16_t>& samples) {
    writeWav(folder / "mic.wav", samples);
    ASSERT_TRUE(
        world.service<engine::Microphone>().useFileMicrophone((folder / "mic.wav").string()));
  }
  // Hands over whatever `api` points to at this moment, so a test that wants a new recording must
  // replace `api` first. When called again, the new back end is built before the old one is
  // destroyed.
  DesktopSpeechRecognizer& make(bool printLog = false) {
    recognizer = std::make_unique<DesktopSpeechRecognizer>(world, printLog, api);
    return *recognizer;
  }
  // Needs make() first, because it dereferences `recognizer`. The fixture's own grammars are
  // passed by non-const reference, so changes made to them during initialization stay for a later
  // call.
  void initialise(const std::string& language = "en_US", const std::string& keyword = "",
                  const std::string& microphone = "0") {
    recognizer->initialization(&host, language, grammars, keyword, microphone);
  }
  // One frame, with the host's per-frame call.
  void frame(float dt = kFrame) {
    // The world has to step first: that moves the microphone on, and processing() then finds the
    // new samples in the same frame.
    world.step(dt);
    recognizer->processing();
  }
  std::string modelFolder(const std::string& language) {
    return world.application().streamingAssetsPath() + "/Parlomir/acousticModels/" + language + "/";
  }

  // Members are destroyed in reverse order, so the back end goes first while the host, the api and
  // the world it uses still exist, and the folder with the microphone file goes last.
  TempFolder folder;
  engine::World world{test_support::testPlatform()};
  std::shared_ptr<RecordingApi> api = std::make_shared<RecordingApi>();
  RecordingHost host;
  std::vector<GrammarFileStruct> grammars{{"chakra", {"lamb", "plum"}}};
  std::unique_ptr<DesktopSpeechRecognizer> recognizer;
};

// Pins the whole call sequence, since the list is compared in order. Settings come before
// runRecognizerSetup, words before the grammars that use them, and the keyword comes last. Words
// arrive grammar by grammar, then the keyword, then the made-up pair. "lamb plum" is one command
// and so gives a single bracket, while its two words are added separately. The threshold's odd
// digits are 1e-10 after a trip through single precision.
TEST_F(DesktopTest, StartsUpInTheLibrarysOrder) {
  useMicrophone(std::vector<std::int16_t>(1600, 0));
  engine::SceneObject& o = world.createObject("Voice");
  auto& voice = o.addComponent<Parlomir>();
  voice.Enable = false;
  voice.setSpeechRecognizer(std::make_unique<DesktopSpeechRecognizer>(world, true, api));
  voice.keyword = "home";
  voice.grammarStructs = {{"chakra", {"lamb plum"}}, {"other", {"rom"}}};
  voice.pairsOfGraphemePhonemes = {{"zorg", "Z AO R G"}};
  world.step(kFrame);
  EXPECT_EQ(
      api->calls,
      (Strings{
          "makeSR",
          "printLog 1",
          "setThreshold 1.000000013351432e-10",
          "setVadThreshold 4",
          "saveLogIntoFile 0",
          "setVadThreshold 4",
          "setBaseGrammar main",
          "runRecognizerSetup " + modelFolder("en_US"),
          "addWordIntoDictionary lamb|L AE M",
          "addWordIntoDictionary plum|P L AH M",
          "addWordIntoDictionary rom|R AA M",
          "addWordIntoDictionary home|HH OW M",
          "addWordIntoDictionary zorg|Z AO R G",
          "addGrammarString chakra|#JSGF V1.0;grammar commands;public <command> = (lamb plum);",
          "addGrammarString other|#JSGF V1.0;grammar commands;public <command> = (rom);",
          "setKeyword home",
      }));
  EXPECT_TRUE(voice.speechRecognizer()->initialized());
  // Clearing the list makes the next comparison cover one frame alone.
  api->calls.clear();
  world.step(kFrame);
  EXPECT_EQ(api->calls, Strings{});  // not listening yet: the library is left alone
  world.destroy(o);
  world.step(kFrame);
  EXPECT_EQ(api->calls, (Strings{"disposeSR"}));
}

// One silent sample is enough, because nothing is listened to here. The device name comes first,
// ahead of "start initialization", and the two commands of the fixture's grammar appear as two
// bracketed alternatives.
TEST_F(DesktopTest, ReportsEachStepOfInitialisationAsLogTexts) {
  useMicrophone({0});
  make();
  initialise("en_US", "home");
  EXPECT_EQ(host.initResults, (Strings{"true"}));
  EXPECT_EQ(host.logs, (Strings{"File microphone (mic.wav)", "start initialization",
                                "add word:lamb phones:L AE M", "add word:plum phones:P L AH M",
                                "add word:home phones:HH OW M",
                                "try add grammar: chakra\n#JSGF V1.0;grammar commands;public "
                                "<command> = (lamb) | (plum);",
                                "try add keyword:home"}));
}

// Initialisation stops at the first failure, yet the host still gets exactly one result, "false".
// The setup call precedes the dictionary work, so it is recorded even for languages that have no
// dictionary. A refused word stops things before any grammar is added. No microphone is installed
// here, and the exact error lists show that this alone adds no error.
TEST_F(DesktopTest, AFailedStepEndsInitialisationWithFalse) {
  struct Case {
    std::string refuse;  // the library call that fails
    std::string language;
    Strings errors;
    bool grammarAdded;
  };
  // A key in `refuse` is either a call's name or the name with its first argument, as in
  // "addWordIntoDictionary:plum", which lets "lamb" through and fails on the second word. An empty
  // key refuses nothing, so the failure then comes from the language.
  const Case cases[] = {
      {"runRecognizerSetup", "en_US", {"crash on init  " + modelFolder("en_US")}, false},
      {"", "de_DE", {"getWordsPhones empty dict", "error on init dictionary"}, false},
      {"", "xx_XX", {"error on init dictionary"}, false},
      {"addWordIntoDictionary:plum",
       "en_US",
       {"crash on add word into dictionary :[plum] phones:[P L AH M]"},
       false},
      {"addGrammarString", "en_US", {"crash on add grammar  chakra"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuse + " " + c.language);
    // Replaced before make(), so that each case starts with an empty call list and without the
    // previous case's refusals.
    api = std::make_shared<RecordingApi>();
    if (!c.refuse.empty()) api->answers[c.refuse] = 0;
    host = RecordingHost();
    make();
    initialise(c.language);
    EXPECT_EQ(host.errors, c.errors);
    EXPECT_EQ(host.initResults, (Strings{"false"}));
    EXPECT_EQ(api->callsOf("addGrammarString").size(), c.grammarAdded ? 1u : 0u);
    EXPECT_EQ(api->callsOf("runRecognizerSetup"),
              (Strings{"runRecognizerSetup " + modelFolder(c.language)}));
  }
}

TEST_F(DesktopTest, TheMicrophoneIndexPicksADeviceOrFallsBackToTheFirst) {
  useMicrophone({0});
  const std::string device = "File microphone (mic.wav)";
  struct Case {
    std::string index;
    bool logged;
  };
  // There is one device, so "1" is out of range, as is "-1", while "x" and the empty text are not
  // numbers. All four end on the first device, but its name is then not the first log text; only
  // the valid "0" logs it there.
  for (const Case& c :
       {Case{"0", true}, Case{"1", false}, Case{"x", false}, Case{"-1", false}, Case{"", false}}) {
    host = RecordingHost();
    make();
    initialise("en_US", "", c.index);
    EXPECT_EQ(recognizer->deviceName(), device) << c.index;
    EXPECT_EQ(host.logs.front() == device, c.logged) << c.index;
  }
}

// Samples that survive the trip to float and back exactly, each telling where it was.
std::vector<std::int16_t> ramp(int count) {
  // Counts from −2000 up to 2000 and starts again after 4001 samples: index 4000 gives 2000 and
  // index 4001 gives −2000. One second is 16000 samples, not a multiple of 4001, so a read that is
  // off by a second yields different values and is noticed.
  std::vector<std::int16_t> s(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 4001 - 2000);
  return s;
}

// Undoes the low-byte-first layout: 0x01, 0x80 joins to 0x8001, and the cast through 16 unsigned
// bits brings back −32767. A last byte without a partner is dropped, and writing the bound as i +
// 1 keeps an empty list from underflowing.
std::vector<std::int16_t> asSamples(const std::vector<std::uint8_t>& pcm) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    out.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm[i] | pcm[i + 1] << 8)));
  }
  return out;
}

TEST_F(DesktopTest, FeedsEverySampleOnceAcrossTheWrapOfTheLoopingClip) {
  // Must be longer than what is fed, since std::equal below reads as many samples from here as
  // `fed` holds: 48000 against about 40000.
  const std::vector<std::int16_t> spoken = ramp(3 * kRate);
  useMicrophone(spoken);
  make();
  initialise();
  recognizer->startListening();
  ASSERT_TRUE(recognizer->isListening());
  // 2.5 s: the recording position passes the clip's end twice.
  for (int i = 0; i < 180; ++i) frame();
  const std::vector<std::int16_t> fed = asSamples(api->pcm);
  // Leaves 0.1 s of slack for samples not yet delivered, and stops an empty result from passing
  // the comparison below.
  ASSERT_GE(fed.size(), static_cast<std::size_t>(2.4 * kRate));
  EXPECT_TRUE(std::equal(fed.begin(), fed.end(), spoken.begin())) << "a sample was lost or doubled";
  // One poll per frame that brought samples.
  EXPECT_EQ(api->callsOf("getRecognitionResult").size(), api->callsOf("readMicBuffer").size());
}

TEST_F(DesktopTest, AFrameWithoutNewSamplesLeavesTheLibraryAlone) {
  useMicrophone(ramp(kRate));
  make();
  initialise();
  recognizer->startListening();
  api->calls.clear();
  // A step of zero seconds brings no samples, so neither the feeding nor the poll for a result may
  // happen.
  frame(0.0f);
  frame(0.0f);
  EXPECT_EQ(api->calls, Strings{});
  frame();
  EXPECT_EQ(api->names(), (Strings{"readMicBuffer", "getRecognitionResult"}));
}

TEST_F(DesktopTest, ALongFrameIsFedInBufferSizedPieces) {
  useMicrophone(ramp(kRate));
  make();
  initialise();
  recognizer->startListening();
  frame(0.3f);  // 4800 samples
  // Sizes are in bytes: 4800 samples make 9600 bytes, sent as a full buffer of 5000 and the
  // remaining 4600.
  EXPECT_EQ(api->readSizes, (std::vector<int>{5000, 4600}));
}

// The empty result in the middle is dropped, and the fourth frame, with no result left, adds
// nothing. Once the library refuses samples, the host gets an error and that frame skips the poll.
TEST_F(DesktopTest, PassesResultsOnAndReportsRefusedSamples) {
  useMicrophone(ramp(kRate));
  make();
  initialise();
  recognizer->startListening();
  api->pendingResults = {"lamb", "", "plum"};
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(host.results, (Strings{"lamb", "plum"}));
  api->answers["readMicBuffer"] = 0;
  api->calls.clear();
  frame();
  EXPECT_EQ(host.errors, (Strings{"Can't read microphone buffer"}));
  EXPECT_EQ(api->names(), (Strings{"readMicBuffer"}));
}

// Starting fails in two ways, without a device and by the library's refusal, and both give the
// same text. The first pair of switches succeeds silently, so the error list must not grow until
// their calls are refused as well.
TEST_F(DesktopTest, ListeningFailuresAndSearchSwitchesAreReported) {
  make();
  initialise();
  recognizer->startListening();  // no microphone at all
  EXPECT_FALSE(recognizer->isListening());
  useMicrophone(ramp(kRate));
  api->answers["startListeningMic"] = 0;
  recognizer->startListening();
  EXPECT_FALSE(recognizer->isListening());
  // A refused start must not leave the microphone recording.
  EXPECT_FALSE(world.service<engine::Microphone>().isRecording(""));
  recognizer->switchGrammar("chakra");
  recognizer->searchKeyword();
  EXPECT_EQ(host.errors, (Strings{"Can't start listening", "Can't start listening"}));
  api->answers["changeGrammar"] = 0;
  api->answers["setSearchKeyword"] = 0;
  recognizer->switchGrammar("chakra");
  recognizer->searchKeyword();
  EXPECT_EQ(host.errors, (Strings{"Can't start listening", "Can't start listening",
                                  "Can't switch grammar to chakra", "Can't searchKeyword"}));
}

// The first run reads about 8900 samples in 40 frames. A read position kept from it would make the
// second run start somewhere other than the first sample, and the comparison at the end would
// fail.
TEST_F(DesktopTest, StoppingEndsTheRecordingAndARestartReadsTheNewClipFromItsStart) {
  const std::vector<std::int16_t> spoken = ramp(2 * kRate);
  useMicrophone(spoken);
  make();
  initialise();
  recognizer->stopListening();  // not listening: nothing happens
  recognizer->startListening();
  for (int i = 0; i < 40; ++i) frame();
  recognizer->stopListening();
  EXPECT_FALSE(world.service<engine::Microphone>().isRecording(""));
  // Emptied so that bytes fed after stopping, and later those of the second run, stand alone.
  api->pcm.clear();
  frame();
  EXPECT_TRUE(api->pcm.empty());
  recognizer->startListening();  // the file plays again from its start into a new clip
  for (int i = 0; i < 10; ++i) frame();
  const std::vector<std::int16_t> fed = asSamples(api->pcm);
  ASSERT_FALSE(fed.empty());
  EXPECT_TRUE(std::equal(fed.begin(), fed.end(), spoken.begin()));
}

// Both back ends share one api object, so what tells them apart is the handle each passes on
// disposal. The handles must differ and be non-null, or one back end would free the other's
// recognizer.
TEST_F(DesktopTest, EachBackEndOwnsItsOwnRecognizer) {
  auto first = std::make_unique<DesktopSpeechRecognizer>(world, false, api);
  auto second = std::make_unique<DesktopSpeechRecognizer>(world, false, api);
  first->Dispose();
  second->Dispose();
  ASSERT_EQ(api->disposed.size(), 2u);
  EXPECT_NE(api->disposed[0], api->disposed[1]);
  EXPECT_NE(api->disposed[0], nullptr);
  EXPECT_NE(api->disposed[1], nullptr);
}

// The inner block ends the back end's life before the check, so the disposeSR call has to come
// from its destructor. initialization() is never called here, which shows that the recognizer is
// made at construction.
TEST(DesktopNative, ABackEndNeverDisposedStillFreesItsRecognizer) {
  engine::World world;
  auto api = std::make_shared<RecordingApi>();
  { DesktopSpeechRecognizer recognizer(world, false, api); }
  EXPECT_EQ(api->names(), (Strings{"makeSR", "printLog", "disposeSR"}));
}

}  // namespace
}  // namespace voice::test
