// Turns a grammar's word graph into the one the decoder listens with: the grammar's phrases one
// after another, each closed by a short pause word, so that every phrase can be handed out as
// soon as its pause begins; and beside the phrases a free loop of phones that stands for speech
// the grammar lacks, so that such speech is heard as nothing instead of as the nearest phrase.
#pragma once

#include <string>
#include <vector>

struct fsg_model_s;

namespace native {

struct PhraseLoopWords {
  std::string pause;                // dictionary word whose pronunciation is silence
  std::vector<std::string> phones;  // dictionary words of one phone each; empty: no phone loop
};

struct PhraseLoopCosts {
  double nextPhrase = 1e-2;  // probability of another phrase after a pause
  double phoneEntry = 1e-3;  // probability of leaving the grammar for the phone loop
  double phoneStep = 1e-1;   // probability of each further phone in it
};

// A new graph (free it with fsg_model_free), or null. The grammar's own graph is not changed.
fsg_model_s* buildPhraseLoop(fsg_model_s* grammar, const PhraseLoopWords& words,
                             const PhraseLoopCosts& costs);

}  // namespace native
