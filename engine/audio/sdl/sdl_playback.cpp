/*
 * Opens the default output and plays stereo float samples pushed into SDL's queue. openPlayback
 * brings up the subsystem, opens the device, queues a short lead of silence and then unpauses it.
 * From there submit feeds the device: it adds a block while the backlog is within a cap and drops
 * the block otherwise, so a producer that runs ahead loses sound instead of building up delay.
 */
#include "engine/audio/sdl/sdl_playback.h"

#include <SDL.h>

#include <vector>

#include "engine/audio/sdl/sdl_subsystem.h"

namespace engine::sdl {

namespace {

constexpr int kOutputRate = 48000;
constexpr Uint16 kDeviceBufferFrames = 1024;
// Queued ahead so a late frame does not starve the device, and capped so latency stays low.
constexpr double kPrimeSeconds = 0.04;
constexpr double kMaxQueuedSeconds = 0.12;

std::string defaultOutputName() {
  char* name = nullptr;
  SDL_AudioSpec spec;
  if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) {
    // SDL allocated the name for the caller, so it is copied before it is freed.
    std::string result(name);
    SDL_free(name);
    return result;
  }
  return "default device";
}

class SdlPlayback final : public AudioOutput {
 public:
  SdlPlayback(std::unique_ptr<AudioSubsystem> subsystem, SDL_AudioDeviceID device, int rate,
              std::string name)
      : subsystem_(std::move(subsystem)),
        device_(device),
        rate_(rate),
        name_(std::move(name)),
        maxQueuedBytes_(static_cast<Uint32>(kMaxQueuedSeconds * rate * kBytesPerFrame)) {}
  ~SdlPlayback() override { SDL_CloseAudioDevice(device_); }
  SdlPlayback(const SdlPlayback&) = delete;
  SdlPlayback& operator=(const SdlPlayback&) = delete;

  std::string name() const override { return name_; }
  int sampleRate() const override { return rate_; }

  void submit(std::span<const float> stereo) override {
    // The backlog is measured before the new block is added, so one block can carry the queue past
    // the cap.
    if (stereo.empty() || SDL_GetQueuedAudioSize(device_) > maxQueuedBytes_) return;
    SDL_QueueAudio(device_, stereo.data(), static_cast<Uint32>(stereo.size_bytes()));
  }

  static constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));

 private:
  std::unique_ptr<AudioSubsystem> subsystem_;  // outlives the device
  SDL_AudioDeviceID device_;
  int rate_;
  std::string name_;
  // Follows the rate the device really got: at 48000 Hz, 0.12 s of 8-byte frames is 46080 bytes.
  Uint32 maxQueuedBytes_;
};

}  // namespace

std::unique_ptr<AudioOutput> openPlayback(std::string& error) {
  auto subsystem = std::make_unique<AudioSubsystem>();
  if (!subsystem->ok()) {
    error = subsystem->error();
    return nullptr;
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceBufferFrames;
  // Only the rate may differ from the request, so a frame stays two floats and got.freq is the one
  // value to pass on.
  SDL_AudioSpec got;
  SDL_ClearError();
  // No callback: the device plays what the mixer queues, silence when the queue runs dry.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    error = "no sound device opens (" + lastError() + ")";
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  std::string name = std::string("SDL ") + (driver ? driver : "?") + ": " + defaultOutputName();
  auto output =
      std::make_unique<SdlPlayback>(std::move(subsystem), device, got.freq, std::move(name));
  // At 48000 Hz this is 1920 frames, or 3840 zeros. They go in before the device is unpaused, so
  // playback starts with a lead.
  std::vector<float> prime(static_cast<std::size_t>(kPrimeSeconds * got.freq) * 2, 0.0f);
  output->submit(prime);
  SDL_PauseAudioDevice(device, 0);
  return output;
}

}  // namespace engine::sdl
