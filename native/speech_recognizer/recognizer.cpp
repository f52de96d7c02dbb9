#include "native/speech_recognizer/recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace native {
namespace {

// Audio is decoded in slices of 20 ms with a speech/silence check after each, so an utterance
// ends within 20 ms of the detector's decision whatever the size of the application's buffers.
constexpr size_t kSliceSamples = 320;
constexpr size_t kMaxPendingResults = 64;
constexpr int kMaxAlternatePronunciations = 32;

struct ConfigDeleter {
  void operator()(cmd_ln_t* config) const { cmd_ln_free_r(config); }
};
struct GrammarDeleter {
  void operator()(jsgf_t* grammar) const { jsgf_grammar_free(grammar); }
};
struct FsgDeleter {
  void operator()(fsg_model_t* fsg) const { fsg_model_free(fsg); }
};
struct DecoderStringDeleter {
  void operator()(char* text) const { ckd_free(text); }
};

std::vector<std::string> splitBlanks(std::string_view text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) tokens.emplace_back(text.substr(start, i - start));
  }
  return tokens;
}

std::string joinBlanks(const std::vector<std::string>& tokens) {
  std::string joined;
  for (const std::string& token : tokens) {
    if (!joined.empty()) joined += ' ';
    joined += token;
  }
  return joined;
}

// The decoder terminates the process on some missing model files instead of failing, so the
// folder is checked before it is handed over.
bool hasModelFiles(const std::filesystem::path& dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) return false;
  for (const char* name : {"mdef", "means", "variances", "transition_matrices"}) {
    if (!std::filesystem::is_regular_file(dir / name, error)) return false;
  }
  return std::filesystem::is_regular_file(dir / "sendump", error) ||
         std::filesystem::is_regular_file(dir / "mixture_weights", error);
}

// The grammar lexer copies text it cannot read to stdout, so obvious non-grammars stop here.
bool looksLikeJsgf(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text.substr(start, 5) != "#JSGF") return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 && c != '\t' && c != '\n' && c != '\r';
  });
}

// Names of the rules the text refers to, skipping comments, quoted tokens, tags, and rules of
// other grammars. The decoder's grammar builder leaks on an undefined rule, so these are looked
// up before it runs.
std::vector<std::string> localRuleReferences(std::string_view text) {
  std::vector<std::string> names;
  size_t i = 0;
  auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    i = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while (i < text.size()) {
    if (text.substr(i, 2) == "//") {
      skipPast("\n");
    } else if (text.substr(i, 2) == "/*") {
      skipPast("*/");
    } else if (text[i] == '"') {
      ++i;
      skipPast("\"");
    } else if (text[i] == '{') {
      skipPast("}");
    } else if (text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close == std::string_view::npos) break;
      const std::string_view name = text.substr(i + 1, close - i - 1);
      if (name.find('.') == std::string_view::npos && name != "NULL" && name != "VOID") {
        names.emplace_back(name);
      }
      i = close + 1;
    } else {
      ++i;
    }
  }
  return names;
}

std::optional<std::string> lookupPhones(ps_decoder_t* decoder, const std::string& word) {
  std::unique_ptr<char, DecoderStringDeleter> phones(ps_lookup_word(decoder, word.c_str()));
  if (!phones) return std::nullopt;
  return joinBlanks(splitBlanks(phones.get()));
}

int16_t makeSample(uint8_t low, uint8_t high) {
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

}  // namespace

void Recognizer::DecoderDeleter::operator()(ps_decoder_s* decoder) const { ps_free(decoder); }

Recognizer::Recognizer(DecoderLog& decoderLog) : decoderLog_(decoderLog) {}

Recognizer::~Recognizer() { reset(); }

void Recognizer::reset() {
  suspendUtterance();
  decoder_.reset();
  grammars_.clear();
  keyword_.clear();
  activeSearch_.clear();
  explicitSearch_ = false;
  listening_ = false;
  carryByte_.reset();
  pendingSamples_ = 0;
  results_.clear();
}

void Recognizer::setPrintLog(bool enabled) { log_.setPrintToStderr(enabled); }

void Recognizer::setKeywordThreshold(double threshold) {
  if (!std::isfinite(threshold)) {
    log_.write("ignored keyword threshold ", threshold);
    return;
  }
  keywordThreshold_ = threshold;
  log_.write("keyword threshold ", threshold);
  if (!decoder_) return;
  cmd_ln_set_float_r(ps_get_config(decoder_.get()), "-kws_threshold", threshold);
  // The keyword search reads the threshold when it is built.
  if (!keyword_.empty()) installKeyword(keyword_);
}

void Recognizer::setVadThreshold(double threshold) {
  if (!std::isfinite(threshold)) {
    log_.write("ignored voice activity threshold ", threshold);
    return;
  }
  vadThreshold_ = threshold;
  if (!decoder_) {
    log_.write("voice activity threshold ", threshold);
    return;
  }
  // The front end reads it only while the decoder is built.
  cmd_ln_set_float_r(ps_get_config(decoder_.get()), "-vad_threshold", threshold);
  log_.write("voice activity threshold ", threshold, " applies from the next set-up");
}

void Recognizer::setBaseGrammar(std::string_view name) {
  baseGrammar_ = name;
  log_.write("base grammar '", baseGrammar_, "'");
  applyDefaultSearch();
}

bool Recognizer::setup(std::string_view acousticModelDir) {
  reset();
  const std::filesystem::path dir(acousticModelDir);
  if (acousticModelDir.empty() || !hasModelFiles(dir)) {
    log_.write("no acoustic model in '", dir.string(), "'");
    return false;
  }
  const std::string dirText = dir.string();
  std::unique_ptr<cmd_ln_t, ConfigDeleter> config(cmd_ln_init(
      nullptr, ps_args(), TRUE, "-hmm", dirText.c_str(), static_cast<const char*>(nullptr)));
  if (!config) {
    log_.write("decoder configuration refused");
    return false;
  }
  if (keywordThreshold_) cmd_ln_set_float_r(config.get(), "-kws_threshold", *keywordThreshold_);
  if (vadThreshold_) cmd_ln_set_float_r(config.get(), "-vad_threshold", *vadThreshold_);
  // Without -dict the dictionary holds only the model's fillers; words come one by one.
  decoder_.reset(ps_init(config.get()));
  if (!decoder_) {
    log_.write("acoustic model in '", dirText, "' could not be loaded");
    return false;
  }
  log_.write("acoustic model loaded from '", dirText, "'");
  return true;
}

bool Recognizer::addWord(std::string_view word, std::string_view phones) {
  if (!decoder_) return false;
  const std::vector<std::string> wordTokens = splitBlanks(word);
  const std::vector<std::string> phoneTokens = splitBlanks(phones);
  // The decoder crashes on an empty pronunciation and accepts an empty word.
  if (wordTokens.size() != 1 || wordTokens.front().size() != word.size() || phoneTokens.empty()) {
    log_.write("refused word '", word, "' [", phones, "]");
    return false;
  }
  const std::string pronunciation = joinBlanks(phoneTokens);
  const std::string base(word);
  // A known word with another pronunciation becomes an alternate entry "word(2)", "word(3)".
  std::string entry = base;
  for (int alternate = 2;; ++alternate) {
    const std::optional<std::string> known = lookupPhones(decoder_.get(), entry);
    if (!known) break;
    if (*known == pronunciation) return true;
    if (alternate > kMaxAlternatePronunciations) {
      log_.write("too many pronunciations of '", base, "'");
      return false;
    }
    entry = base + "(" + std::to_string(alternate) + ")";
  }
  suspendUtterance();
  const bool added = ps_add_word(decoder_.get(), entry.c_str(), pronunciation.c_str(), TRUE) >= 0;
  resumeUtterance();
  if (added) {
    log_.write("word '", entry, "' [", pronunciation, "]");
  } else {
    log_.write("refused word '", entry, "' [", pronunciation, "]");
  }
  return added;
}

bool Recognizer::addGrammar(std::string_view name, std::string_view jsgf) {
  if (!decoder_) return false;
  const std::string searchName(name);
  if (searchName.empty() || name == kKeywordSearch || !looksLikeJsgf(jsgf)) {
    log_.write("refused grammar '", searchName, "'");
    return false;
  }
  // Built by hand rather than through the decoder's string loader, which leaks the parsed
  // grammar on every call.
  const std::string text(jsgf);
  const uint64_t errorsBefore = decoderLog_.errorCount();
  std::unique_ptr<jsgf_t, GrammarDeleter> grammar(jsgf_parse_string(text.c_str(), nullptr));
  jsgf_rule_t* rule = grammar ? jsgf_get_public_rule(grammar.get()) : nullptr;
  if (!rule) {
    log_.write("grammar '", searchName, "' does not parse or has no public rule");
    return false;
  }
  const char* grammarName = jsgf_grammar_name(grammar.get());
  const std::string qualifier = std::string(grammarName ? grammarName : "") + ".";
  for (const std::string& reference : localRuleReferences(text)) {
    if (!jsgf_get_rule(grammar.get(), (qualifier + reference).c_str())) {
      log_.write("grammar '", searchName, "' refers to the undefined rule <", reference, ">");
      return false;
    }
  }
  ps_decoder_t* decoder = decoder_.get();
  const auto languageWeight = static_cast<float>(cmd_ln_float_r(ps_get_config(decoder), "-lw"));
  std::unique_ptr<fsg_model_t, FsgDeleter> fsg(
      jsgf_build_fsg(grammar.get(), rule, ps_get_logmath(decoder), languageWeight));
  // Missing imports and the like are only reported, yet yield a broken grammar.
  if (!fsg || decoderComplained(errorsBefore)) {
    log_.write("grammar '", searchName, "' refers to unknown rules or grammars");
    return false;
  }
  suspendUtterance();
  if (ps_set_fsg(decoder, searchName.c_str(), fsg.get()) < 0) {
    resumeUtterance();
    log_.write("grammar '", searchName, "' uses words missing from the dictionary");
    return false;
  }
  if (!knownGrammar(searchName)) grammars_.push_back(searchName);
  // Replacing the active search leaves the decoder pointing at the freed one.
  if (activeSearch_ == searchName) reselectActive();
  applyDefaultSearch();
  resumeUtterance();
  log_.write("grammar '", searchName, "' added");
  return true;
}

bool Recognizer::setKeyword(std::string_view phrase) {
  if (!decoder_) return false;
  const std::vector<std::string> words = splitBlanks(phrase);
  if (words.empty()) {
    log_.write("refused empty keyword");
    return false;
  }
  // The decoder reports success for a phrase with unknown words and then never spots it.
  for (const std::string& word : words) {
    if (!lookupPhones(decoder_.get(), word)) {
      log_.write("keyword word '", word, "' is not in the dictionary");
      return false;
    }
  }
  if (!installKeyword(joinBlanks(words))) return false;
  applyDefaultSearch();
  return true;
}

bool Recognizer::installKeyword(const std::string& phrase) {
  suspendUtterance();
  const bool installed =
      ps_set_keyphrase(decoder_.get(), std::string(kKeywordSearch).c_str(), phrase.c_str()) >= 0;
  if (installed) {
    keyword_ = phrase;
    if (activeSearch_ == kKeywordSearch) reselectActive();
    log_.write("keyword '", phrase, "'");
  } else {
    log_.write("refused keyword '", phrase, "'");
  }
  resumeUtterance();
  return installed;
}

bool Recognizer::startListening() {
  if (!decoder_ || activeSearch_.empty()) {
    log_.write("cannot listen without a search");
    return false;
  }
  if (listening_) return true;
  ps_start_stream(decoder_.get());
  listening_ = true;
  carryByte_.reset();
  pendingSamples_ = 0;
  if (!resumeUtterance()) {
    listening_ = false;
    return false;
  }
  log_.write("listening with '", activeSearch_, "'");
  return true;
}

bool Recognizer::feed(const uint8_t* bytes, int32_t byteCount) {
  if (!decoder_ || !listening_ || byteCount < 0 || (byteCount > 0 && !bytes)) return false;
  if (byteCount == 0) return true;
  if (!inUtterance_ && !resumeUtterance()) return false;

  const auto count = static_cast<size_t>(byteCount);
  const size_t total = pendingSamples_ + (count + (carryByte_ ? 1 : 0)) / 2;
  if (samples_.size() < total) samples_.resize(total);
  size_t in = 0;
  size_t out = pendingSamples_;
  if (carryByte_) {
    samples_[out++] = makeSample(*carryByte_, bytes[0]);
    carryByte_.reset();
    in = 1;
  }
  for (; in + 1 < count; in += 2) samples_[out++] = makeSample(bytes[in], bytes[in + 1]);
  if (in < count) carryByte_ = bytes[in];

  // Whole slices only, so results do not depend on how the application cuts its buffers.
  const size_t whole = total - total % kSliceSamples;
  const bool ok = processSamples(samples_.data(), whole);
  std::copy(samples_.begin() + static_cast<std::ptrdiff_t>(whole),
            samples_.begin() + static_cast<std::ptrdiff_t>(total), samples_.begin());
  pendingSamples_ = total - whole;
  return ok;
}

bool Recognizer::processSamples(const int16_t* samples, size_t count) {
  ps_decoder_t* decoder = decoder_.get();
  for (size_t offset = 0; offset < count; offset += kSliceSamples) {
    const size_t length = std::min(kSliceSamples, count - offset);
    if (ps_process_raw(decoder, samples + offset, length, FALSE, FALSE) < 0) {
      log_.write("decoding failed");
      return false;
    }
    const bool speech = ps_get_in_speech(decoder) != 0;
    if (speech && !inSpeech_) log_.write("speech started");
    if (activeSearch_ == kKeywordSearch) {
      // A spotted keyword is final at once; restarting keeps it from being reported again.
      const char* hypothesis = ps_get_hyp(decoder, nullptr);
      if (hypothesis && *hypothesis) {
        pushResult(hypothesis);
        suspendUtterance();
        if (!resumeUtterance()) return false;
        inSpeech_ = speech;
        continue;
      }
    }
    if (inSpeech_ && !speech) {
      log_.write("speech ended");
      finishUtterance();
      if (!resumeUtterance()) return false;
    }
    inSpeech_ = speech;
  }
  return true;
}

void Recognizer::finishUtterance() {
  ps_decoder_t* decoder = decoder_.get();
  ps_end_utt(decoder);
  inUtterance_ = false;
  const char* hypothesis = ps_get_hyp(decoder, nullptr);
  if (hypothesis && *hypothesis) pushResult(hypothesis);
}

void Recognizer::pushResult(std::string text) {
  if (results_.size() >= kMaxPendingResults) {
    log_.write("result '", results_.front(), "' dropped: nobody reads results");
    results_.pop_front();
  }
  log_.write("result '", text, "'");
  results_.push_back(std::move(text));
}

const char* Recognizer::takeResult() {
  if (results_.empty()) {
    handedOut_.clear();
    return nullptr;
  }
  handedOut_ = std::move(results_.front());
  results_.pop_front();
  return handedOut_.c_str();
}

bool Recognizer::selectGrammar(std::string_view name) {
  if (!decoder_ || !knownGrammar(name)) {
    log_.write("unknown grammar '", name, "'");
    return false;
  }
  if (!switchSearch(std::string(name))) return false;
  explicitSearch_ = true;
  return true;
}

bool Recognizer::selectKeyword() {
  if (!decoder_ || keyword_.empty()) {
    log_.write("no keyword to listen for");
    return false;
  }
  if (!switchSearch(std::string(kKeywordSearch))) return false;
  explicitSearch_ = true;
  return true;
}

bool Recognizer::switchSearch(const std::string& name) {
  if (activeSearch_ == name) return true;
  suspendUtterance();
  if (ps_set_search(decoder_.get(), name.c_str()) < 0) {
    resumeUtterance();
    log_.write("search '", name, "' could not be activated");
    return false;
  }
  activeSearch_ = name;
  log_.write("search '", name, "' active");
  return resumeUtterance();
}

bool Recognizer::reselectActive() {
  return ps_set_search(decoder_.get(), activeSearch_.c_str()) >= 0;
}

void Recognizer::applyDefaultSearch() {
  if (!decoder_ || explicitSearch_) return;
  std::string target;
  if (!keyword_.empty()) {
    target = kKeywordSearch;
  } else if (knownGrammar(baseGrammar_)) {
    target = baseGrammar_;
  } else if (!grammars_.empty()) {
    target = grammars_.front();
  } else {
    return;
  }
  switchSearch(target);
}

void Recognizer::suspendUtterance() {
  if (inUtterance_) {
    ps_end_utt(decoder_.get());
    inUtterance_ = false;
  }
  inSpeech_ = false;
}

bool Recognizer::resumeUtterance() {
  if (!listening_ || inUtterance_) return true;
  if (ps_start_utt(decoder_.get()) < 0) {
    log_.write("utterance could not start");
    return false;
  }
  inUtterance_ = true;
  return true;
}

bool Recognizer::knownGrammar(std::string_view name) const {
  return !name.empty() && std::find(grammars_.begin(), grammars_.end(), name) != grammars_.end();
}

}  // namespace native
