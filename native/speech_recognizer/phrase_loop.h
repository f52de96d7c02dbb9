// Turns a grammar's word graph into the one the decoder listens with: the grammar's phrases one
// after another, each closed by a short pause word, so that every phrase can be handed out as
// soon as its pause begins instead of when the whole utterance ends.
#pragma once

#include <string>

struct fsg_model_s;

namespace native {

// A new graph (free it with fsg_model_free), or null. `pauseWord` is a dictionary word whose
// pronunciation is silence; `nextPhrase` the probability of another phrase after a pause. The
// grammar's own graph is not changed.
fsg_model_s* buildPhraseLoop(fsg_model_s* grammar, const std::string& pauseWord, double nextPhrase);

}  // namespace native
