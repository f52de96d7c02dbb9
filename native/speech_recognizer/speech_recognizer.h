// C interface of the offline speech recognizer (libSpeechRecognizer.so): an opaque handle
// drives one decoder that turns 16 kHz mono PCM into recognised words or keyword hits.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define SPEECH_RECOGNIZER_API __declspec(dllexport)
#else
#define SPEECH_RECOGNIZER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Every call accepts a null or already disposed handle and then does nothing (returns 0 / null).
// Text arguments are copied; the caller may free them as soon as the call returns.

SPEECH_RECOGNIZER_API void* makeSR(void);
SPEECH_RECOGNIZER_API void disposeSR(void* handle);

// Library log lines go to stderr (printLog) and/or to <temp dir>/SpeechRecognizer.log
// (saveLogIntoFile). The decoder's own diagnostics are shown only while printLog is on.
SPEECH_RECOGNIZER_API void printLog(void* handle, int32_t enabled);
SPEECH_RECOGNIZER_API void saveLogIntoFile(void* handle, int32_t enabled);

SPEECH_RECOGNIZER_API void setThreshold(void* handle, double keywordThreshold);
// Voice-activity threshold, 1 to 5 (clamped; not finite: ignored), applied at once. The front end
// (speexdsp: automatic gain, and noise suppression once there is steady noise) tracks the noise
// spectrum; a 10 ms frame carries voice when its power over 200..5000 Hz, smoothed over 50 ms,
// stands vadThreshold × 0.75 dB above that noise. The default 4.0 thus asks for 3 dB, which still
// finds words spoken 10 dB above a fan's steady noise and keeps the fan itself silent. Voice in 3
// frames in a row starts an utterance (decoded from 150 ms before); 0.5 s without voice ends it.
// Once about a word's worth of voice has been heard, each utterance starts with the cepstral mean
// of the voiced frames of about the last second of speech (with 15 % of the quiet ones), not
// with a mean over whatever the decoder was fed; before, the model's initial mean is used. The
// first phrases heard once that mean has about three words of voice behind it (and every
// twentieth after) are aligned again under both that mean and the model's initial one; while the
// model's fits clearly better on average, it is used instead (some voices are heard better so).
SPEECH_RECOGNIZER_API void setVadThreshold(void* handle, double vadThreshold);
SPEECH_RECOGNIZER_API void setBaseGrammar(void* handle, const char* grammarName);

// The model is first loaded in a child process: a damaged model file (which makes the decoder
// end its process) gives 0 here and the caller lives on. It is then loaded twice: for the
// decoder, and for the one that checks doubtful phrases. The decoder scores each frame with the
// 6 nearest Gaussians of each codebook rather than the usual 4, which hears faint and noisy words
// better (they lie further from the few nearest clean speech) for a few percent more time.
// Where the folder also holds "noise_means" (the model's Gaussian means adapted to speech in
// heavy steady noise, as the front end leaves it) and "identity_mllr", the decoder hears with the
// adapted means while the voiced frames stand less than about 10 dB above the noise (pink noise
// 10 dB under the words measures about 7), and with the model's own otherwise; the switch is
// made between utterances. The adaptation is tried in the child too: a damaged one gives 0; one
// of the wrong size, or without its transform, is ignored.
SPEECH_RECOGNIZER_API int32_t runRecognizerSetup(void* handle, const char* acousticModelDir);

// Texts are checked before the decoder sees them; a refused one gives 0 (or, for setKeyword,
// leaves the keyword as it was) and changes nothing.
// A word is printable bytes without blanks and without ; = | * + < > ( ) [ ] { } / \ or the
// double quote, and does not start with "__"; "word(2)", "word(3)"... stand for "word" (another
// of its pronunciations, as dictionaries write them). Its phones, separated by blanks, are phones
// of the loaded model (its mdef's base phones, case as there).
SPEECH_RECOGNIZER_API int32_t addWordIntoDictionary(void* handle, const char* word,
                                                    const char* phones);
// The grammar name has no control characters. The text is JSGF of the kind the decoder handles
// well: "#JSGF" at its very start, one "grammar" declaration, exactly one public rule, rules
// with alternatives, sequences, groups, optionals, * and +, tags, <NULL>, weights (between
// 0.000001 and 1000000, before an alternative, at most 1 before <NULL> alone) and comments; no
// imports, quoted tokens, <VOID>, rules of other grammars, undefined or repeated rules, or rules
// that refer to themselves. Its words were added with addWordIntoDictionary. The word graph the
// decoder would build from it is bounded before it is built, since nested repetition grows it
// exponentially (18 stacked "+" would keep the decoder busy for minutes): at most 5000 states,
// 10000 transitions, 100000 phones over its word transitions (counting every pronunciation of each
// word), 100 empty transitions (each <NULL>, optional and repetition adds one, a "*" two, and
// repeating something repeats its own), and rules, groups and repetitions nested at most 64
// deep. A list of about a thousand
// commands of a few words each fits. A refused grammar leaves the searches as they were.
SPEECH_RECOGNIZER_API int32_t addGrammarString(void* handle, const char* grammarName,
                                               const char* jsgf);
// Words separated by blanks (no other control characters), each added with
// addWordIntoDictionary: the model's fillers and the library's own words are refused.
SPEECH_RECOGNIZER_API void setKeyword(void* handle, const char* keyword);

SPEECH_RECOGNIZER_API int32_t startListeningMic(void* handle);
// bytes: signed 16-bit little-endian mono PCM at 16000 Hz; any size, odd sizes included.
SPEECH_RECOGNIZER_API int32_t readMicBuffer(void* handle, const uint8_t* bytes, int32_t byteCount);
// Next pending result or null; the text stays valid until the next call on this handle.
// A grammar's phrases may follow one another within an utterance; each is a result of its own,
// handed out once 250 ms of the pause after it have been heard (or when the utterance ends).
// Speech that is no phrase of the active grammar gives no result: the grammar search stays free
// of filler paths, and a phrase it finds is dropped when its words fit the audio poorly, scored
// against the best the acoustic model has for each frame, or when voice next to it was taken as
// silence (the rest of a longer word).
SPEECH_RECOGNIZER_API const char* getRecognitionResult(void* handle);

SPEECH_RECOGNIZER_API int32_t changeGrammar(void* handle, const char* grammarName);
SPEECH_RECOGNIZER_API int32_t setSearchKeyword(void* handle);

#ifdef __cplusplus
}
#endif
