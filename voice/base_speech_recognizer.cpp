/*
 * Builds the small pronunciation map a recognizer needs from a language's dictionary, and passes
 * log and error texts on to the host. getWordsPhones drives the work: it loads the dictionary,
 * learns its letter case, collects phones for the command words and the keyword, then lays the
 * made-up words on top. The letter case is kept in a member that the later lookups share, so the
 * order of these steps matters.
 */
#include "voice/base_speech_recognizer.h"

#include <utility>

#include "engine/core/world.h"
#include "voice/text_case.h"
#include "voice/text_resources.h"

namespace voice {

BaseSpeechRecognizer::BaseSpeechRecognizer(engine::World& world) : world_(world) {}

// Releases nothing itself: freeResource is pure virtual here, so a derived back end has to free
// its recognizer before this runs.
BaseSpeechRecognizer::~BaseSpeechRecognizer() = default;

void BaseSpeechRecognizer::Dispose() {
  stopListening();
  freeResource();
}

void BaseSpeechRecognizer::startListening() { _isListening = true; }

void BaseSpeechRecognizer::stopListening() { _isListening = false; }

// Only the exact text "true" counts as success; any other text clears the flag.
void BaseSpeechRecognizer::onInitResult(const std::string& value) { _init = value == TRUE; }

// The match is exact, case included: "de_DE" gives "GerDictionary", while "de" gives an empty
// view, which getWordsPhones turns into nullopt.
std::string_view BaseSpeechRecognizer::dictionaryName(std::string_view language) {
  static constexpr std::pair<std::string_view, std::string_view> kDictionaries[] = {
      {"en_US", "EngDictionary"}, {"ru_RU", "RuDictionary"},  {"fr_FR", "FrDictionary"},
      {"de_DE", "GerDictionary"}, {"es_ES", "EspDictionary"}, {"it_IT", "ItDictionary"},
      {"nl_NL", "DutDictionary"}, {"hi_IN", "HiDictionary"},  {"pt_PT", "PtDictionary"},
      {"zh_CN", "ZnDictionary"},
  };
  for (const auto& [code, name] : kDictionaries) {
    if (code == language) return name;
  }
  return {};
}

void BaseSpeechRecognizer::onRecieveLogMess(const std::string& message) {
  if (_parent) {
    _parent->onRecieveLogMess(message);
  } else {
    world_.logger().warning("use setMessagesFromLogRecieverMethod method!");
  }
}

void BaseSpeechRecognizer::onError(const std::string& message) {
  if (_parent) {
    _parent->onError(message);
  } else {
    world_.logger().warning("use setCrashMessagesRecieverMethod method!");
  }
}

// Keeps the first grammar's name; once a non-empty name is stored, later calls change nothing.
void BaseSpeechRecognizer::getBaseGrammar(const std::vector<GrammarFileStruct>& grammars) {
  if (_baseGrammar.empty() && !grammars.empty()) _baseGrammar = grammars.front().name;
}

std::optional<PronunciationMap> BaseSpeechRecognizer::getWordsPhones(
    const std::string& language, std::vector<GrammarFileStruct>& grammars, std::string& keyword) {
  const std::string_view dictName = dictionaryName(language);
  if (dictName.empty()) return std::nullopt;
  std::optional<PronunciationDictionary> dict = readDictionaryFromResources(std::string(dictName));
  if (!dict) {
    onError("getWordsPhones empty dict");
    return std::nullopt;
  }
  // Must precede getActualDictionary, whose lookups go through cased() and so depend on the case
  // found here.
  checkRegistr(*dict);
  PronunciationMap result = getActualDictionary(*dict, grammars, keyword);
  // Made-up words go in last, so that their phones replace the dictionary's for the same word.
  for (const PairG2P& pair : _unknownWords) result.set(cased(pair.Grapheme), pair.Phoneme);
  return result;
}

std::optional<PronunciationDictionary> BaseSpeechRecognizer::readDictionaryFromResources(
    const std::string& dictName) {
  std::optional<std::string> text = loadTextResource(world_, kDictionaryResources, dictName);
  if (!text) return std::nullopt;
  return PronunciationDictionary(std::move(*text));
}

void BaseSpeechRecognizer::checkRegistr(const PronunciationDictionary& wordsDict) {
  if (wordsDict.size() == 0) return;
  // One word from the middle stands for the whole dictionary: index 2 of 5 entries, index 0 of a
  // single one.
  const std::string_view word = wordsDict.word(wordsDict.size() / 2);
  // An empty word tells nothing about the case; the lower-case default stays.
  if (word.empty()) return;
  _graphemeIsLower = startsWithLowerCase(word);
}

std::string BaseSpeechRecognizer::cased(std::string_view word) const {
  return _graphemeIsLower ? toLowerCase(word) : toUpperCase(word);
}

PronunciationMap BaseSpeechRecognizer::getActualDictionary(const PronunciationDictionary& dict,
                                                           std::vector<GrammarFileStruct>& grammars,
                                                           std::string& keyword) {
  PronunciationMap result;
  for (GrammarFileStruct& grammar : grammars) {
    for (std::size_t i = 0; i < grammar.commands.size(); ++i) {
      // The command as the replacements so far have left it; this command's own replacements
      // do not change the words already split off.
      const std::string command = grammar.commands[i];
      std::size_t start = 0;
      while (true) {
        const std::size_t blank = command.find(DELIMITER, start);
        // `w` points into the local copy, so it stays valid while replace rewrites the stored
        // command. For "open door" the first pass takes "open" and sets start to 5; the second
        // takes "door" and ends the loop.
        const std::string_view w = std::string_view(command).substr(
            start, blank == std::string::npos ? std::string::npos : blank - start);
        std::string c = cased(w);
        if (const std::optional<std::string_view> phones = dict.find(c)) {
          grammar.replace(w, c);
          if (!result.contains(c)) result.insert(c, std::string(*phones));
        } else {
          onError("dict not contains:" + c);
        }
        if (blank == std::string::npos) break;
        start = blank + DELIMITER.size();
      }
    }
  }
  keyword = cased(keyword);
  // The keyword is looked up whole, blanks included. A miss is not reported here, and a made-up
  // word can still supply it afterwards.
  if (!keyword.empty() && !result.contains(keyword)) {
    if (const std::optional<std::string_view> phones = dict.find(keyword)) {
      result.insert(keyword, std::string(*phones));
    }
  }
  return result;
}

}  // namespace voice
