// speech_adaptation_features: runs the recognizer's own audio front end (gain control, noise
// suppression) over a stream of 16 kHz mono PCM and writes, for each stretch of it named in a
// list, the cepstra the decoder computes from the cleaned audio, as sphinxtrain feature files.
// The noise adaptation of the acoustic model is estimated from these, so that it is fitted to
// what the decoder really sees.
//
//   speech_adaptation_features MODEL_DIR IN.raw SEGMENTS OUT_DIR [CLEANED.raw]
//
// IN.raw: signed 16-bit little-endian samples. SEGMENTS: lines "NAME FIRST_SAMPLE END_SAMPLE";
// each gives OUT_DIR/NAME.mfc. CLEANED.raw, if named, receives the cleaned stream.
#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "native/speech_recognizer/front_end.h"

namespace {

constexpr size_t kFrame = native::FrontEnd::kFrameSamples;

std::vector<int16_t> readSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto low = static_cast<uint8_t>(bytes[2 * i]);
    const auto high = static_cast<uint8_t>(bytes[2 * i + 1]);
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  }
  return samples;
}

// The cepstra of one stretch, computed as the decoder does for an utterance.
std::vector<float> cepstra(fe_t* fe, const int16_t* samples, size_t count) {
  const int length = fe_get_output_size(fe);
  std::vector<float> out;
  constexpr int kMaxFrames = 8;
  float** buffer =
      static_cast<float**>(ckd_calloc_2d(kMaxFrames, static_cast<size_t>(length), sizeof(float)));
  fe_start_utt(fe);
  while (count > 0) {
    const int16* at = samples;
    size_t left = std::min(count, kFrame);
    const size_t taken = left;
    int32 frames = kMaxFrames;
    fe_process_frames(fe, &at, &left, buffer, &frames, nullptr);
    for (int32 f = 0; f < frames; ++f) out.insert(out.end(), buffer[f], buffer[f] + length);
    samples += taken - left;
    count -= taken - left;
  }
  int32 frames = 0;
  fe_end_utt(fe, buffer[0], &frames);
  for (int32 f = 0; f < frames; ++f) out.insert(out.end(), buffer[f], buffer[f] + length);
  ckd_free_2d(buffer);
  return out;
}

// sphinxtrain's feature file: the count of values, then the values, in this machine's order.
bool writeFeatures(const std::filesystem::path& path, const std::vector<float>& values) {
  std::ofstream out(path, std::ios::binary);
  const auto count = static_cast<int32_t>(values.size());
  out.write(reinterpret_cast<const char*>(&count), sizeof count);
  out.write(reinterpret_cast<const char*>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(float)));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::cerr << "usage: speech_adaptation_features MODEL_DIR IN.raw SEGMENTS OUT_DIR "
                 "[CLEANED.raw]\n";
    return 2;
  }
  err_set_logfp(nullptr);
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", argv[1], nullptr);
  ps_decoder_t* decoder = config ? ps_init(config) : nullptr;
  if (!decoder) {
    std::cerr << "no acoustic model in " << argv[1] << "\n";
    return 1;
  }
  fe_t* fe = fe_init_auto_r(ps_get_config(decoder));

  std::vector<int16_t> samples = readSamples(argv[2]);
  samples.resize(samples.size() - samples.size() % kFrame);
  native::FrontEnd frontEnd;
  for (size_t at = 0; at < samples.size(); at += kFrame) frontEnd.process(samples.data() + at);
  if (argc == 6) {
    std::ofstream cleaned(argv[5], std::ios::binary);
    cleaned.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
  }

  std::ifstream segments(argv[3]);
  std::string name;
  size_t first = 0;
  size_t end = 0;
  int written = 0;
  while (segments >> name >> first >> end) {
    end = std::min(end, samples.size());
    if (first >= end) continue;
    if (!writeFeatures(std::filesystem::path(argv[4]) / (name + ".mfc"),
                       cepstra(fe, samples.data() + first, end - first))) {
      std::cerr << "cannot write " << name << "\n";
      return 1;
    }
    ++written;
  }
  fe_free(fe);
  ps_free(decoder);
  cmd_ln_free_r(config);
  std::cerr << written << " feature files\n";
  return written > 0 ? 0 : 1;
}
