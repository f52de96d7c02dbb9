/*
 * Copies a grammar's words and arcs into a new graph with one extra state, then adds a pause arc
 * from the old final state to the new one and an empty arc from there back to the start. A path
 * can thus finish after a pause or go on with another phrase.
 */
#include "native/speech_recognizer/phrase_loop.h"

#include <sphinxbase/fsg_model.h>
#include <sphinxbase/glist.h>
#include <sphinxbase/logmath.h>

namespace native {

fsg_model_t* buildPhraseLoop(fsg_model_t* grammar, const std::string& pauseWord,
                             double nextPhrase) {
  // Written as a negated range so that NaN is refused as well.
  if (!grammar || pauseWord.empty() || !(nextPhrase > 0 && nextPhrase <= 1)) return nullptr;
  const int32 states = fsg_model_n_state(grammar);
  const int32 start = fsg_model_start_state(grammar);
  const int32 end = fsg_model_final_state(grammar);
  // One more state, after a phrase's pause: the new final state.
  const int32 paused = states;
  // States count from 0: a grammar with 5 states uses 0 to 4, so the pause state is 5 and the loop
  // needs 6.
  fsg_model_t* loop =
      fsg_model_init(fsg_model_name(grammar), grammar->lmath, fsg_model_lw(grammar), states + 1);
  if (!loop) return nullptr;
  loop->start_state = start;
  loop->final_state = paused;

  // The same words in the same order keep the word ids of the grammar's arcs.
  for (int32 wid = 0; wid < fsg_model_n_word(grammar); ++wid)
    fsg_model_word_add(loop, fsg_model_word_str(grammar, wid));
  for (int32 state = 0; state < states; ++state) {
    for (fsg_arciter_t* arc = fsg_model_arcs(grammar, state); arc; arc = fsg_arciter_next(arc)) {
      const fsg_link_t* link = fsg_arciter_get(arc);
      // A negative word id marks an arc that consumes no audio.
      if (fsg_link_wid(link) < 0) {
        fsg_model_null_trans_add(loop, fsg_link_from_state(link), fsg_link_to_state(link),
                                 fsg_link_logs2prob(link));
      } else {
        fsg_model_trans_add(loop, fsg_link_from_state(link), fsg_link_to_state(link),
                            fsg_link_logs2prob(link), fsg_link_wid(link));
      }
    }
  }

  const auto nextPhraseScore =
      static_cast<int32>(logmath_log(grammar->lmath, nextPhrase) * fsg_model_lw(grammar));
  // Log score 0 is probability 1, so the pause itself costs nothing. Its word is added after the
  // grammar's words, which leaves their ids alone.
  fsg_model_trans_add(loop, end, paused, 0, fsg_model_word_add(loop, pauseWord.c_str()));
  fsg_model_null_trans_add(loop, paused, start, nextPhraseScore);
  // The closure adds direct arcs for chains of empty ones, such as the new arc followed by one
  // leaving the start. Only the returned list is freed; the arcs stay in the graph.
  glist_free(fsg_model_null_trans_closure(loop, nullptr));
  return loop;
}

}  // namespace native
