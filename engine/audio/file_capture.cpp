#include "engine/audio/file_capture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace engine {

namespace {

// Counted from the total game time so fractions carry and no sample is lost or doubled.
class PacedDevice : public CaptureDevice {
 public:
  explicit PacedDevice(int frequency) : frequency_(frequency) {}

  std::int64_t advance(double dt) override {
    elapsed_ += dt;
    return std::llround(elapsed_ * frequency_) - delivered_;
  }

 protected:
  std::int64_t delivered_ = 0;  // samples handed out, silence included

 private:
  int frequency_;
  double elapsed_ = 0.0;  // game seconds since the device opened
};

// A recording held whole, mono at the device's rate.
class FileStream final : public PacedDevice {
 public:
  FileStream(std::vector<float> samples, int frequency)
      : PacedDevice(frequency), samples_(std::move(samples)) {}

  std::size_t read(std::span<float> out) override {
    // The file, then silence once it has run out.
    const std::int64_t left = std::ssize(samples_) - delivered_;
    const std::size_t copied =
        left > 0 ? std::min(out.size(), static_cast<std::size_t>(left)) : std::size_t{0};
    if (copied > 0) std::copy_n(samples_.begin() + delivered_, copied, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(copied), out.end(), 0.0f);
    delivered_ += static_cast<std::int64_t>(out.size());
    return out.size();
  }

  bool exhausted() const override { return delivered_ >= std::ssize(samples_); }

 private:
  std::vector<float> samples_;
};

// A plain WAV file read and converted a piece at a time. Each piece is converted together with
// enough of its neighbours for the resampler's filter, starting on an input frame that falls on
// an output sample, so the samples are those of converting the whole file at once.
class WavStream final : public PacedDevice {
 public:
  WavStream(const std::string& path, const WavLayout& layout, int frequency)
      : PacedDevice(frequency), layout_(layout), file_(path, std::ios::binary) {
    const int g = std::gcd(layout.frequency, frequency);
    blockIn_ = static_cast<std::uint64_t>(layout.frequency / g);
    blockOut_ = static_cast<std::uint64_t>(frequency / g);
    frequency_ = frequency;
    const std::uint64_t reach = 64 + 8 * (blockIn_ + blockOut_ - 1) / blockOut_;
    context_ = roundUp(reach);
    piece_ = roundUp(16384);
    const std::uint64_t n = layout.frames;
    tailPiece_ = n > context_ + piece_ ? (n - context_ + piece_ - 1) / piece_ - 1 : 0;
  }

  // Converts the last piece now: it gives the length of the whole and any error up front.
  bool prepare(std::string& error) {
    if (!file_) {
      error = "cannot read the file again";
      return false;
    }
    if (!convertPiece(tailPiece_, tail_, error)) return false;
    total_ =
        static_cast<std::int64_t>(tailPiece_ * piece_ / blockIn_ * blockOut_) + std::ssize(tail_);
    return true;
  }

  std::size_t read(std::span<float> out) override {
    std::size_t copied = 0;
    while (copied < out.size() && delivered_ + static_cast<std::int64_t>(copied) < total_) {
      if (at_ == current_.size()) {
        std::string error;
        if (next_ == tailPiece_) {
          current_ = std::move(tail_);
          tail_.clear();
        } else if (!convertPiece(next_, current_, error)) {
          current_.clear();  // the file changed under the stream: the rest is silence
          total_ = delivered_ + static_cast<std::int64_t>(copied);
          break;
        }
        ++next_;
        at_ = 0;
        if (current_.empty()) break;
      }
      const std::size_t n = std::min(out.size() - copied, current_.size() - at_);
      std::copy_n(current_.begin() + static_cast<std::ptrdiff_t>(at_), n,
                  out.begin() + static_cast<std::ptrdiff_t>(copied));
      at_ += n;
      copied += n;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(copied), out.end(), 0.0f);
    delivered_ += static_cast<std::int64_t>(out.size());
    return out.size();
  }

  bool exhausted() const override { return delivered_ >= total_; }

 private:
  std::uint64_t roundUp(std::uint64_t frames) const {
    return (frames + blockIn_ - 1) / blockIn_ * blockIn_;
  }

  // The output of piece `index`: from its first frame to the next piece's, or to the file's end
  // for the last piece.
  bool convertPiece(std::uint64_t index, std::vector<float>& out, std::string& error) {
    const std::uint64_t n = layout_.frames;
    const std::uint64_t begin = index * piece_;
    const std::uint64_t from = begin > context_ ? begin - context_ : 0;
    const bool last = index == tailPiece_;
    const std::uint64_t to = last ? n : std::min(n, begin + piece_ + context_);
    const auto frameBytes = static_cast<std::uint64_t>(layout_.frameBytes());
    raw_.resize(static_cast<std::size_t>((to - from) * frameBytes));
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(layout_.dataOffset + from * frameBytes));
    if (!file_.read(reinterpret_cast<char*>(raw_.data()),
                    static_cast<std::streamsize>(raw_.size()))) {
      error = "cannot read the file again";
      return false;
    }
    if (!decodeWavFrames(layout_, raw_, frames_, error)) return false;
    if (!convertToMono(frames_, layout_.channels, layout_.frequency, frequency_, mono_, error)) {
      return false;
    }
    const auto skip = static_cast<std::size_t>((begin - from) / blockIn_ * blockOut_);
    const std::size_t keep = last ? (mono_.size() > skip ? mono_.size() - skip : 0)
                                  : static_cast<std::size_t>(piece_ / blockIn_ * blockOut_);
    if (skip + keep > mono_.size()) {
      error = "the converted piece is shorter than expected";
      return false;
    }
    out.assign(mono_.begin() + static_cast<std::ptrdiff_t>(skip),
               mono_.begin() + static_cast<std::ptrdiff_t>(skip + keep));
    return true;
  }

  WavLayout layout_;
  std::ifstream file_;
  int frequency_ = 0;
  std::uint64_t blockIn_ = 1, blockOut_ = 1;  // input frames and output samples in step
  std::uint64_t context_ = 0;                 // neighbours converted on each side of a piece
  std::uint64_t piece_ = 0;                   // input frames per piece
  std::uint64_t tailPiece_ = 0;               // the piece that runs to the end of the file
  std::int64_t total_ = 0;                    // output samples of the whole file
  std::vector<float> tail_;
  std::vector<float> current_;
  std::size_t at_ = 0;             // in current_
  std::uint64_t next_ = 0;         // the piece after current_
  std::vector<std::uint8_t> raw_;  // scratch, kept for its capacity
  std::vector<float> frames_;
  std::vector<float> mono_;
};

}  // namespace

FileCapture::FileCapture(const std::string& wavPath)
    : deviceName_("File microphone (" + std::filesystem::path(wavPath).filename().string() + ")"),
      path_(wavPath) {
  // A plain file streams; its first frames are decoded now to be sure they can be.
  if (probeWavLayout(wavPath, layout_)) {
    std::ifstream file(wavPath, std::ios::binary);
    std::vector<std::uint8_t> first(static_cast<std::size_t>(layout_.frameBytes()));
    file.seekg(static_cast<std::streamoff>(layout_.dataOffset));
    std::vector<float> samples;
    std::string error;
    streamed_ = file.read(reinterpret_cast<char*>(first.data()), std::ssize(first)) &&
                decodeWavFrames(layout_, first, samples, error);
    if (streamed_) return;
  }
  if (!decodeWav(wavPath, audio_, error_) && error_.empty()) {
    error_ = "Cannot load WAV file '" + wavPath + "'";
  }
}

double FileCapture::seconds() const {
  if (streamed_) return static_cast<double>(layout_.frames) / layout_.frequency;
  if (audio_.channels <= 0 || audio_.frequency <= 0) return 0.0;
  return static_cast<double>(audio_.samples.size()) / audio_.channels / audio_.frequency;
}

std::unique_ptr<CaptureDevice> FileCapture::open(const std::string& deviceName, int frequency,
                                                 std::string& error) {
  if (deviceName != deviceName_) {
    error = "no recording device named '" + deviceName + "'";
    return nullptr;
  }
  if (!error_.empty()) {
    error = error_;
    return nullptr;
  }
  if (streamed_) {
    auto stream = std::make_unique<WavStream>(path_, layout_, frequency);
    if (!stream->prepare(error)) return nullptr;
    return stream;
  }
  std::vector<float> mono;
  if (!convertToMono(audio_.samples, audio_.channels, audio_.frequency, frequency, mono, error)) {
    return nullptr;
  }
  return std::make_unique<FileStream>(std::move(mono), frequency);
}

}  // namespace engine
