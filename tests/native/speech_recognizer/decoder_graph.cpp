/*
 * Turns a grammar text into the decoder's word graph in three steps, each needing the result of
 * the one before: parse, pick the public rule, build the graph. A failed step returns nothing, and
 * the owning pointers free what was made so far.
 */
#include "tests/native/speech_recognizer/decoder_graph.h"

#include <sphinxbase/err.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>
#include <sphinxbase/logmath.h>

#include <memory>

namespace speech_recognizer_test {
namespace {

struct LogmathDeleter {
  void operator()(logmath_t* math) const { logmath_free(math); }
};
struct GrammarDeleter {
  void operator()(jsgf_t* grammar) const { jsgf_grammar_free(grammar); }
};
struct FsgDeleter {
  void operator()(fsg_model_t* fsg) const { fsg_model_free(fsg); }
};

}  // namespace

std::optional<DecoderGraph> buildWithDecoder(const std::string& text) {
  err_set_logfp(nullptr);
  static const std::unique_ptr<logmath_t, LogmathDeleter> math(logmath_init(1.0001, 0, 0));
  const std::unique_ptr<jsgf_t, GrammarDeleter> grammar(jsgf_parse_string(text.c_str(), nullptr));
  if (!grammar) return std::nullopt;
  jsgf_rule_t* rule = jsgf_get_public_rule(grammar.get());
  if (!rule) return std::nullopt;
  const std::unique_ptr<fsg_model_t, FsgDeleter> fsg(
      jsgf_build_fsg(grammar.get(), rule, math.get(), 1));
  if (!fsg) return std::nullopt;
  DecoderGraph graph;
  // Name and words are copied into strings here, because the grammar and graph that hold the
  // originals are freed on return.
  graph.publicRule = jsgf_rule_name(rule);
  graph.states = fsg_model_n_state(fsg.get());
  for (int32 wid = 0; wid < fsg_model_n_word(fsg.get()); ++wid) {
    graph.words.emplace_back(fsg_model_word_str(fsg.get(), wid));
  }
  return graph;
}

}  // namespace speech_recognizer_test
