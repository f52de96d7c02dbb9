#include "native/speech_recognizer/recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "native/speech_recognizer/model_probe.h"
#include "native/speech_recognizer/phrase_verifier.h"

namespace native {
namespace {

constexpr size_t kFrameSamples = FrontEnd::kFrameSamples;
constexpr size_t kMaxPendingResults = 64;
constexpr int kMaxAlternatePronunciations = 32;
// Endpointing, in 10 ms frames: voice in this many frames in a row starts an utterance, which
// is decoded from this many frames before; this much quiet ends it. A lead-in of 25 frames did
// no better on the words' starts and decoded more.
constexpr int kOnsetFrames = 3;
constexpr size_t kLeadInFrames = 15;
constexpr int kHangoverFrames = 50;
// A phrase whose closing pause has lasted this long will not change any more; the best path is
// looked at every few frames.
constexpr int kSettleFrames = 25;
constexpr int kCheckFrames = 5;
// A long utterance is cut at its next handed-out phrase; without one it ends at the limit.
constexpr int kLongUtteranceFrames = 1000;
constexpr int kMaxUtteranceFrames = 3000;
// Enough for the replay after a restart and for a phrase with the quiet around it, 25 frames
// after its end, when it is looked at again.
constexpr size_t kHistoryFrames = 256;

// Gaussians per codebook the decoder scores each frame with (its default is 4). Faint speech and
// noise move the cepstra away from the few Gaussians nearest clean speech, and the next ones
// still tell the chakra words apart. More than 6 heard brown noise better still but turned single
// words in pink noise into "yam". The phrase verifier keeps the default: its fit thresholds were
// weighed on those scores, and with more it let ordinary words through.
constexpr int kTopGaussians = 6;

// Probability of another phrase after a phrase's pause, within one utterance.
constexpr double kNextPhrase = 1e-2;

// Rejection of speech that is no phrase of the grammar, by how well the phrase fits the audio:
// the acoustic score per frame of its words, less, for each quiet stretch next to it, its share
// of voiced frames times how much worse than kQuietFit it fits silence (voice forced into
// silence: the rest of a longer word). The grammar decoder's scores are against the best of the
// senones its search keeps alive, which says little about speech the grammar lacks: a phrase
// that fits kClearPhraseFit so is taken at once, any other has its words aligned again with
// every senone scored, against the best the model has for each frame, and must then fit
// kMinCheckedFit (kMinPhraseFit on the grammar decoder's scores when that cannot be done).
// Weighed on the chakra words and on ordinary words outside the grammar, with synthesized voices
// clean, slow, fast, faint and in noise.
constexpr double kClearPhraseFit = -20;
constexpr double kMinCheckedFit = -68;
constexpr double kMinPhraseFit = -41;
constexpr double kQuietFit = -16;
// The words are aligned with this many frames of the quiet around them, at most.
constexpr int kCheckedQuietFrames = 30;
// Weighing the cepstral means needs only the words, with a little quiet for their edges.
constexpr int kWeighedQuietFrames = 8;

// Dictionary word of the pause after each phrase; the prefix keeps it apart from the
// application's words.
constexpr std::string_view kPauseWord = "__pause";
// What the decoder calls an empty transition on its best path.
constexpr std::string_view kNullSegment = "(NULL)";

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

// "word(2)" is an alternate pronunciation of "word".
std::string baseWord(std::string_view word) {
  const size_t open = word.rfind('(');
  if (open == std::string_view::npos || open == 0 || word.back() != ')') return std::string(word);
  return std::string(word.substr(0, open));
}

}  // namespace

void Recognizer::DecoderDeleter::operator()(ps_decoder_s* decoder) const { ps_free(decoder); }

void Recognizer::FrameHistory::push(const int16_t* frame, bool voiced) {
  const size_t slot = static_cast<size_t>(count_ % capacity_);
  std::copy(frame, frame + kFrameSamples,
            samples_.begin() + static_cast<std::ptrdiff_t>(slot * kFrameSamples));
  voiced_[slot] = voiced;
  ++count_;
}

const int16_t* Recognizer::FrameHistory::frame(uint64_t index) const {
  return samples_.data() + static_cast<size_t>(index % capacity_) * kFrameSamples;
}

Recognizer::Recognizer(DecoderLog& decoderLog) : decoderLog_(decoderLog), history_(kHistoryFrames) {
  utteranceVoiced_.reserve(kMaxUtteranceFrames + kHistoryFrames);
}

Recognizer::~Recognizer() { reset(); }

void Recognizer::reset() {
  suspendUtterance();
  decoder_.reset();
  grammars_.clear();
  grammarWords_.clear();
  pauseWord_.clear();
  cepstralMean_.clear();
  noiseAdaptation_.clear();
  verifier_.clear();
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
  frontEnd_.setVadThreshold(threshold);
  log_.write("voice activity threshold ", threshold);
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
  auto makeConfig = [&]() -> std::unique_ptr<cmd_ln_t, ConfigDeleter> {
    std::unique_ptr<cmd_ln_t, ConfigDeleter> made(cmd_ln_init(
        nullptr, ps_args(), TRUE, "-hmm", dirText.c_str(), static_cast<const char*>(nullptr)));
    if (!made) return made;
    if (keywordThreshold_) cmd_ln_set_float_r(made.get(), "-kws_threshold", *keywordThreshold_);
    // The front end finds the voice; the decoder sees only utterances and decodes all of them.
    cmd_ln_set_boolean_r(made.get(), "-remove_silence", FALSE);
    // The front end has suppressed the noise already; the decoder's own estimate, which starts
    // afresh with every utterance, only takes more of the words' starts.
    cmd_ln_set_boolean_r(made.get(), "-remove_noise", FALSE);
    // Read, not mapped: a truncated file fails while it is read, instead of faulting when a
    // missing page is touched in the middle of decoding.
    cmd_ln_set_boolean_r(made.get(), "-mmap", FALSE);
    // Without -dict the dictionary holds only the model's fillers; words come one by one.
    return made;
  };
  std::unique_ptr<cmd_ln_t, ConfigDeleter> config = makeConfig();
  if (!config) {
    log_.write("decoder configuration refused");
    return false;
  }
  cmd_ln_set_int_r(config.get(), "-topn", kTopGaussians);
  cmd_ln_t* settings = config.get();
  const bool loads = modelLoadsInChild(dir, [settings, &dir] {
    ps_decoder_t* trial = ps_init(settings);
    bool ok = trial != nullptr;
    // The adapted means are read by the decoder too, and as unforgivingly.
    NoiseAdaptation adaptation;
    if (ok && adaptation.setup(trial, dir))
      ok = adaptation.use(trial, true) && adaptation.use(trial, false);
    adaptation.clear();
    ps_free(trial);
    return ok;
  });
  if (!loads) {
    log_.write("the acoustic model in '", dirText, "' is damaged");
    return false;
  }
  decoder_.reset(ps_init(config.get()));
  if (!decoder_) {
    log_.write("acoustic model in '", dirText, "' could not be loaded");
    return false;
  }
  std::unique_ptr<cmd_ln_t, ConfigDeleter> verifierConfig = makeConfig();
  if (!addPauseWord(dirText) || !cepstralMean_.setup(ps_get_config(decoder_.get())) ||
      !verifierConfig || !verifier_.setup(verifierConfig.get())) {
    log_.write("acoustic model in '", dirText, "' could not be set up");
    decoder_.reset();
    cepstralMean_.clear();
    verifier_.clear();
    return false;
  }
  cepstralMean_.keepModelMean(decoder_.get());
  if (noiseAdaptation_.setup(decoder_.get(), dir)) log_.write("means adapted to heavy noise found");
  log_.write("acoustic model loaded from '", dirText, "'");
  return true;
}

bool Recognizer::addPauseWord(const std::string& dir) {
  const std::string pause(kPauseWord);
  if (ps_add_word(decoder_.get(), pause.c_str(), "SIL", FALSE) < 0) {
    log_.write("the acoustic model in '", dir, "' has no silence phone");
    return false;
  }
  pauseWord_ = pause;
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
  const bool added = ps_add_word(decoder_.get(), entry.c_str(), pronunciation.c_str(), TRUE) >= 0 &&
                     verifier_.addWord(entry, pronunciation);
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
  // The decoder would take the pause word for the grammar's own.
  std::set<std::string> words;
  for (int32 wid = 0; wid < fsg_model_n_word(fsg.get()); ++wid) {
    const std::string word = fsg_model_word_str(fsg.get(), wid);
    if (word == kPauseWord) {
      log_.write("grammar '", searchName, "' uses the reserved word '", word, "'");
      return false;
    }
    words.insert(baseWord(word));
  }
  std::unique_ptr<fsg_model_t, FsgDeleter> loop(
      buildPhraseLoop(fsg.get(), pauseWord_, kNextPhrase));
  if (!loop) {
    log_.write("grammar '", searchName, "' could not be looped");
    return false;
  }
  suspendUtterance();
  if (ps_set_fsg(decoder, searchName.c_str(), loop.get()) < 0) {
    log_.write("grammar '", searchName, "' uses words missing from the dictionary");
    return false;
  }
  const auto known = std::find(grammars_.begin(), grammars_.end(), searchName);
  if (known == grammars_.end()) {
    grammars_.push_back(searchName);
    grammarWords_.push_back(std::move(words));
  } else {
    grammarWords_[static_cast<size_t>(known - grammars_.begin())] = std::move(words);
  }
  // Replacing the active search leaves the decoder pointing at the freed one.
  if (activeSearch_ == searchName) reselectActive();
  applyDefaultSearch();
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
  frontEnd_.reset();
  history_.clear();
  voicedRun_ = 0;
  log_.write("listening with '", activeSearch_, "'");
  return true;
}

bool Recognizer::feed(const uint8_t* bytes, int32_t byteCount) {
  if (!decoder_ || !listening_ || byteCount < 0 || (byteCount > 0 && !bytes)) return false;
  if (byteCount == 0) return true;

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

  // Whole frames only, so results do not depend on how the application cuts its buffers.
  const size_t whole = total - total % kFrameSamples;
  bool ok = true;
  for (size_t offset = 0; ok && offset < whole; offset += kFrameSamples)
    ok = processFrame(samples_.data() + offset);
  std::copy(samples_.begin() + static_cast<std::ptrdiff_t>(whole),
            samples_.begin() + static_cast<std::ptrdiff_t>(total), samples_.begin());
  pendingSamples_ = total - whole;
  return ok;
}

bool Recognizer::processFrame(int16_t* frame) {
  const bool voiced = frontEnd_.process(frame);
  if (const std::optional<double> snr = frontEnd_.voicedSignalToNoiseDb())
    cepstralMean_.setSignalToNoise(*snr);
  history_.push(frame, voiced);
  cepstralMean_.push(frame, voiced);
  if (!inUtterance_) {
    voicedRun_ = voiced ? voicedRun_ + 1 : 0;
    if (voicedRun_ < kOnsetFrames) return true;
    log_.write("speech started");
    return startUtterance(std::min<size_t>(kLeadInFrames, history_.count()));
  }
  if (!decodeFrame(frame, voiced)) return false;
  quietRun_ = voiced ? 0 : quietRun_ + 1;
  if (activeSearch_ == kKeywordSearch) {
    // A spotted keyword is final at once; restarting keeps it from being reported again.
    const char* hypothesis = ps_get_hyp(decoder_.get(), nullptr);
    if (hypothesis && *hypothesis) {
      pushResult(hypothesis);
      suspendUtterance();
      return startUtterance(0);
    }
    return true;
  }
  bool tookPhrase = false;
  if (++sinceCheck_ >= kCheckFrames) {
    sinceCheck_ = 0;
    tookPhrase = takePhrases(false);
  }
  const int frames = ps_get_n_frames(decoder_.get());
  if (quietRun_ >= kHangoverFrames) {
    log_.write("speech ended");
    finishUtterance();
  } else if (frames >= kMaxUtteranceFrames) {
    log_.write("utterance too long");
    finishUtterance();
  } else if (tookPhrase && frames >= kLongUtteranceFrames) {
    return restartUtterance();
  }
  return true;
}

bool Recognizer::startUtterance(size_t replayFrames) {
  const bool adapted = noiseAdaptation_.active();
  if (!noiseAdaptation_.follow(decoder_.get(), frontEnd_.voicedSignalToNoiseDb()))
    log_.write("the means adapted to heavy noise could not be switched");
  if (adapted != noiseAdaptation_.active())
    log_.write(noiseAdaptation_.active() ? "heavy noise: adapted means" : "model's own means");
  cepstralMean_.applyTo(decoder_.get());
  if (ps_start_utt(decoder_.get()) < 0) {
    log_.write("utterance could not start");
    return false;
  }
  inUtterance_ = true;
  quietRun_ = 0;
  sinceCheck_ = 0;
  takenUpTo_ = -1;
  utteranceVoiced_.clear();
  utteranceStart_ = history_.count() - replayFrames;
  for (uint64_t index = utteranceStart_; index < history_.count(); ++index) {
    if (!decodeFrame(history_.frame(index), history_.voiced(index))) return false;
  }
  return true;
}

bool Recognizer::decodeFrame(const int16_t* frame, bool voiced) {
  utteranceVoiced_.push_back(voiced);
  if (ps_process_raw(decoder_.get(), frame, kFrameSamples, FALSE, FALSE) < 0) {
    log_.write("decoding failed");
    return false;
  }
  return true;
}

bool Recognizer::restartUtterance() {
  // The frames after the phrase just handed out go into the new utterance.
  const uint64_t from = utteranceStart_ + static_cast<uint64_t>(takenUpTo_) + 1;
  const uint64_t oldest =
      history_.count() > history_.capacity() ? history_.count() - history_.capacity() : 0;
  const auto replay =
      static_cast<size_t>(history_.count() - std::min(history_.count(), std::max(from, oldest)));
  log_.write("long utterance cut after its last phrase");
  suspendUtterance();
  return startUtterance(replay);
}

bool Recognizer::takePhrases(bool final) {
  const auto grammar = std::find(grammars_.begin(), grammars_.end(), activeSearch_);
  if (grammar == grammars_.end()) return false;
  const std::set<std::string>& words =
      grammarWords_[static_cast<size_t>(grammar - grammars_.begin())];

  // The decoder counts segment frames from the start of the stream; here they count from the
  // start of the utterance, where the best path begins, and the path ends at the latest frame.
  segments_.clear();
  for (ps_seg_t* segment = ps_seg_iter(decoder_.get()); segment; segment = ps_seg_next(segment)) {
    Segment entry;
    entry.word = ps_seg_word(segment);
    ps_seg_frames(segment, &entry.first, &entry.last);
    int32 language = 0;
    int32 backoff = 0;
    ps_seg_prob(segment, &entry.acoustic, &language, &backoff);
    segments_.push_back(entry);
  }
  if (segments_.empty()) return false;
  const int base = segments_.front().first;
  const int now = segments_.back().last - base;

  struct Phrase {
    std::string text;
    int start = -1;
    int end = -1;
    int64_t acoustic = 0;  // of its words and of any noise between them
    Quiet before;          // the quiet stretch right before it
    Quiet after;           // its pause, or the quiet after it
    bool closed = false;   // its pause has begun
  };
  bool took = false;
  // Every phrase that is done with gets handed out or dropped, in order.
  auto settle = [&](const Phrase& phrase) {
    if (phrase.start < 0 || (phrase.start + phrase.end) / 2 <= takenUpTo_) return true;
    const bool settled = final || (phrase.closed && now - phrase.end >= kSettleFrames);
    if (!settled) return false;
    const double wordFit = static_cast<double>(phrase.acoustic) / (phrase.end - phrase.start + 1);
    const double misfit = quietMisfit(phrase.before) + quietMisfit(phrase.after);
    bool heard = wordFit + misfit >= kClearPhraseFit;
    if (!heard) {
      const std::optional<double> checked =
          checkedWordFit(phrase.text, phrase.start, phrase.end, phrase.before, phrase.after);
      const double fit = (checked ? *checked : wordFit) + misfit;
      heard = fit >= (checked ? kMinCheckedFit : kMinPhraseFit);
      if (!heard)
        log_.write("'", phrase.text, "' dropped: it fits the audio too poorly (", fit, ")");
    }
    if (heard) {
      pushResult(phrase.text);
      if (cepstralMean_.takeTurnToWeigh())
        weighMeans(phrase.text, phrase.start, phrase.end, phrase.before, phrase.after);
    }
    takenUpTo_ = phrase.end;
    took = true;
    return true;
  };
  auto quietOf = [&](const Segment& segment) {
    Quiet quiet;
    quiet.first = segment.first - base;
    quiet.last = segment.last - base;
    quiet.fit = static_cast<double>(segment.acoustic) / (segment.last - segment.first + 1);
    quiet.voicedShare = voicedShare(quiet.first, quiet.last);
    return quiet;
  };
  Phrase phrase;
  Quiet lastQuiet;
  int64_t quietSinceWord = 0;  // after the phrase's latest word
  for (const Segment& segment : segments_) {
    const std::string_view word = segment.word;
    if (word == kNullSegment || segment.last < segment.first) continue;
    if (word == kPauseWord) {
      phrase.closed = true;
      phrase.after = quietOf(segment);
      if (!settle(phrase)) break;
      lastQuiet = phrase.after;
      phrase = Phrase{};
      quietSinceWord = 0;
      continue;
    }
    const std::string spelled = baseWord(word);
    if (!words.count(spelled)) {  // silence and noises
      lastQuiet = quietOf(segment);
      if (phrase.start >= 0) {
        quietSinceWord += segment.acoustic;
        phrase.after = lastQuiet;
      }
      continue;
    }
    if (phrase.start < 0) {
      phrase.start = segment.first - base;
      phrase.before = lastQuiet;
    } else {
      phrase.acoustic += quietSinceWord;
    }
    quietSinceWord = 0;
    phrase.after = Quiet{};
    phrase.end = segment.last - base;
    phrase.acoustic += segment.acoustic;
    if (!phrase.text.empty()) phrase.text += ' ';
    phrase.text += spelled;
  }
  if (final) settle(phrase);
  return took;
}

double Recognizer::quietMisfit(const Quiet& quiet) {
  // Only the voiced part of a quiet stretch can be a word forced into silence; a pause between
  // chanted words is short and its edges fit silence badly, yet it carries no voice.
  return quiet.voicedShare * std::min(0.0, quiet.fit - kQuietFit);
}

size_t Recognizer::phraseAudio(int start, int end, const Quiet& before, const Quiet& after,
                               int quietFrames) {
  const int first =
      before.last >= before.first ? std::max(before.first, start - quietFrames) : start;
  const int last = after.last >= after.first ? std::min(after.last, end + quietFrames) : end;
  const uint64_t from = utteranceStart_ + static_cast<uint64_t>(std::max(0, first));
  const uint64_t to = utteranceStart_ + static_cast<uint64_t>(last) + 1;
  const uint64_t oldest =
      history_.count() > history_.capacity() ? history_.count() - history_.capacity() : 0;
  if (from < oldest || to > history_.count() || to <= from) return 0;
  checkSamples_.clear();
  for (uint64_t index = from; index < to; ++index) {
    const int16_t* frame = history_.frame(index);
    checkSamples_.insert(checkSamples_.end(), frame, frame + kFrameSamples);
  }
  return static_cast<size_t>(to - from);
}

std::optional<double> Recognizer::checkedWordFit(const std::string& text, int start, int end,
                                                 const Quiet& before, const Quiet& after) {
  if (!verifier_.ready()) return std::nullopt;
  const size_t frames = phraseAudio(start, end, before, after, kCheckedQuietFrames);
  if (frames == 0) return std::nullopt;
  checkWords_ = splitBlanks(text);
  // The latest estimate, which has heard the phrase itself: the first phrase of all was
  // decoded before there was one.
  if (!cepstralMean_.estimate(checkMean_)) {
    cmn_t* cmn = ps_get_feat(decoder_.get())->cmn_struct;
    checkMean_.resize(cmn ? static_cast<size_t>(cmn->veclen) : 0);
    if (cmn) cmn_live_get(cmn, checkMean_.data());
  }
  return verifier_.wordFit(checkWords_, checkSamples_.data(), frames, checkMean_);
}

void Recognizer::weighMeans(const std::string& text, int start, int end, const Quiet& before,
                            const Quiet& after) {
  if (!verifier_.ready() || !cepstralMean_.candidates(checkMean_, modelMean_)) return;
  const size_t frames = phraseAudio(start, end, before, after, kWeighedQuietFrames);
  if (frames == 0) return;
  checkWords_ = splitBlanks(text);
  const std::optional<double> own =
      verifier_.wordFit(checkWords_, checkSamples_.data(), frames, checkMean_);
  const std::optional<double> model =
      verifier_.wordFit(checkWords_, checkSamples_.data(), frames, modelMean_);
  if (!own || !model) return;
  cepstralMean_.weigh(*model - *own);
}

double Recognizer::voicedShare(int first, int last) const {
  const int size = static_cast<int>(utteranceVoiced_.size());
  first = std::clamp(first, 0, size);
  last = std::clamp(last, first - 1, size - 1);
  if (last < first) return 0;
  const auto begin = utteranceVoiced_.begin() + first;
  return static_cast<double>(std::count(begin, utteranceVoiced_.begin() + last + 1, true)) /
         (last - first + 1);
}

void Recognizer::finishUtterance() {
  ps_end_utt(decoder_.get());
  takePhrases(true);
  inUtterance_ = false;
  voicedRun_ = 0;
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
    log_.write("search '", name, "' could not be activated");
    return false;
  }
  activeSearch_ = name;
  log_.write("search '", name, "' active");
  return true;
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
  voicedRun_ = 0;
}

bool Recognizer::knownGrammar(std::string_view name) const {
  return !name.empty() && std::find(grammars_.begin(), grammars_.end(), name) != grammars_.end();
}

}  // namespace native
