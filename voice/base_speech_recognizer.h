// The recognizer back end a host drives: the state every back end shares, log and error texts
// forwarded to the host, and the pronunciation map built from the language's dictionary,
// reduced to the words the grammars, the keyword and the made-up words need, all written in the
// dictionary's letter case. One derived back end per platform.
//
// Calling order expected of a host: construct; addPairG2P for each made-up word;
// keywordThreshold; setVadThreshold; initialization; then processing() every frame,
// startListening(), switchGrammar, searchKeyword() as results come in; Dispose() at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "voice/grammar_file_struct.h"
#include "voice/i_parlomir.h"
#include "voice/pair_g2p.h"
#include "voice/pronunciation_map.h"

namespace engine {
class World;
}

namespace voice {

class BaseSpeechRecognizer {
 public:
  static constexpr std::string_view TRUE = "true";
  static constexpr std::string_view FALSE = "false";
  static constexpr std::string_view DELIMITER = " ";
  static constexpr std::string_view ERROR_ON_INIT = "crash on init ";
  static constexpr std::string_view ERROR_ON_ADD_GRAMMAR = "crash on add grammar ";
  static constexpr std::string_view ERROR_ON_ADD_WORD = "crash on add word into dictionary ";

  explicit BaseSpeechRecognizer(engine::World& world);
  virtual ~BaseSpeechRecognizer();
  BaseSpeechRecognizer(const BaseSpeechRecognizer&) = delete;
  BaseSpeechRecognizer& operator=(const BaseSpeechRecognizer&) = delete;

  // Stops listening, then releases the recognizer.
  virtual void Dispose();
  virtual void startListening();
  virtual void stopListening();
  virtual void switchGrammar(const std::string& grammarName) = 0;
  virtual void searchKeyword() = 0;
  // Sets the recognizer up and reports the outcome through `parent`. The grammars are the
  // host's own: their commands come back in the dictionary's case.
  virtual void initialization(IParlomir* parent, const std::string& language,
                              std::vector<GrammarFileStruct>& grammars, const std::string& keyword,
                              const std::string& microphoneName) = 0;
  // Once per frame.
  virtual void processing() {}
  virtual void setVadThreshold(double value) = 0;
  virtual void onInitResult(const std::string& value);

  // Write-only setting: hands the value to setKeywordThreshold.
  void keywordThreshold(double value) { setKeywordThreshold(value); }
  void addPairG2P(PairG2P pair) { _unknownWords.push_back(std::move(pair)); }
  // Stored for back ends that read the microphone at an interval; milliseconds.
  void setTimeoutInterval(float milliseconds) { _timeoutInterval = milliseconds; }
  float timeoutInterval() const { return _timeoutInterval; }

  bool initialized() const { return _init; }
  bool graphemeIsLower() const { return _graphemeIsLower; }

  // The resource name of a language's dictionary; empty for an unknown language.
  static std::string_view dictionaryName(std::string_view language);

 protected:
  engine::World& world() const { return world_; }

  void onRecieveLogMess(const std::string& message);
  void onError(const std::string& message);
  void getBaseGrammar(const std::vector<GrammarFileStruct>& grammars);
  // The reduced map, or nothing for a language without a dictionary. `keyword` comes back in
  // the dictionary's case; the grammars' words too, where the dictionary knows them.
  std::optional<PronunciationMap> getWordsPhones(const std::string& language,
                                                 std::vector<GrammarFileStruct>& grammars,
                                                 std::string& keyword);

  virtual void setKeywordThreshold(double pValue) = 0;
  virtual void freeResource() = 0;

  bool _init = false;
  bool _isListening = false;
  IParlomir* _parent = nullptr;
  std::string _baseGrammar;

 private:
  std::optional<PronunciationDictionary> readDictionaryFromResources(const std::string& dictName);
  void checkRegistr(const PronunciationDictionary& wordsDict);
  PronunciationMap getActualDictionary(const PronunciationDictionary& dict,
                                       std::vector<GrammarFileStruct>& grammars,
                                       std::string& keyword);
  std::string cased(std::string_view word) const;

  engine::World& world_;
  std::vector<PairG2P> _unknownWords;
  bool _graphemeIsLower = true;
  float _timeoutInterval = 50;
};

}  // namespace voice
