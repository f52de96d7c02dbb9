/*
 * Plays and records sound through SDL's queues instead of callbacks. `openOutput` and
 * `CaptureDevice::open` each bring the audio subsystem up, open a device for float samples,
 * unpause it and give the subsystem to the returned object, so it stays up as long as the device.
 * From then on `submit` pushes stereo blocks into the playback queue and `read` pulls mono samples
 * from the capture queue. A failed open returns null with the reason in `error`.
 */
#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace engine::sdl {

namespace {

constexpr int kOutputRate = 48000;
constexpr Uint16 kDeviceBufferFrames = 1024;
// Queued ahead so a late frame does not starve the device, and capped so latency stays low.
constexpr double kPrimeSeconds = 0.04;
// At 48000 Hz this is 5760 frames, or 46080 bytes at 8 bytes per frame.
constexpr double kMaxQueuedSeconds = 0.12;

// SDL keeps its last error until cleared, so callers clear it before the call whose failure they
// report.
std::string sdlError() {
  const char* e = SDL_GetError();
  return (e && *e) ? std::string(e) : std::string("unknown SDL error");
}

std::string defaultOutputName() {
  char* name = nullptr;
  SDL_AudioSpec spec;
  // SDL allocates the name, so it is copied and then released with SDL_free.
  if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) {
    std::string result(name);
    SDL_free(name);
    return result;
  }
  return "default device";
}

class SdlOutput final : public AudioOutput {
 public:
  SdlOutput(std::unique_ptr<AudioSubsystem> subsystem, SDL_AudioDeviceID device, int rate,
            std::string name)
      : subsystem_(std::move(subsystem)),
        device_(device),
        rate_(rate),
        name_(std::move(name)),
        maxQueuedBytes_(static_cast<Uint32>(kMaxQueuedSeconds * rate * kBytesPerFrame)) {}
  // The body runs before the members are destroyed, so the device closes while the subsystem is
  // still held.
  ~SdlOutput() override { SDL_CloseAudioDevice(device_); }
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  std::string name() const override { return name_; }
  int sampleRate() const override { return rate_; }

  void submit(std::span<const float> stereo) override {
    // The limit is tested before adding, so the queue can pass it by up to one block; above it the
    // whole new block is dropped.
    if (stereo.empty() || SDL_GetQueuedAudioSize(device_) > maxQueuedBytes_) return;
    SDL_QueueAudio(device_, stereo.data(), static_cast<Uint32>(stereo.size_bytes()));
  }

  static constexpr int kBytesPerFrame = 2 * static_cast<int>(sizeof(float));

 private:
  std::unique_ptr<AudioSubsystem> subsystem_;  // outlives the device
  SDL_AudioDeviceID device_;
  int rate_;
  std::string name_;
  Uint32 maxQueuedBytes_;
};

}  // namespace

bool audioDevicesAllowed() {
  const char* mode = std::getenv("MINDFUL_AUDIO");
  return mode == nullptr || std::string_view(mode) != "null";
}

AudioSubsystem::AudioSubsystem() {
  SDL_ClearError();
  ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!ok_) error_ = "SDL audio is unavailable (" + sdlError() + ")";
}

AudioSubsystem::~AudioSubsystem() {
  // Only a successful init is matched by a quit, which keeps SDL's count of holders balanced.
  if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioOutput> openOutput(std::string& error) {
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
  SDL_AudioSpec got;
  SDL_ClearError();
  // No callback: the device plays what the mixer queues, silence when the queue runs dry.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    error = "no sound device opens (" + sdlError() + ")";
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  std::string name = std::string("SDL ") + (driver ? driver : "?") + ": " + defaultOutputName();
  // The device may open at another rate than asked, so got.freq sets the queue limit, the priming
  // length and `sampleRate()`.
  auto output =
      std::make_unique<SdlOutput>(std::move(subsystem), device, got.freq, std::move(name));
  // Frames are rounded down before doubling for stereo: 0.04 s at 48000 Hz is 1920 frames, 3840
  // floats. SDL opens devices paused, so this silence is queued before playback begins.
  std::vector<float> prime(static_cast<std::size_t>(kPrimeSeconds * got.freq) * 2, 0.0f);
  output->submit(prime);
  SDL_PauseAudioDevice(device, 0);
  return output;
}

std::vector<std::string> captureDeviceNames() {
  std::vector<std::string> names;
  // SDL can return -1 when it has no explicit device list; the loop then does not run and the
  // result is empty.
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  }
  return names;
}

CaptureDevice::CaptureDevice(std::unique_ptr<AudioSubsystem> subsystem, std::uint32_t id)
    : subsystem_(std::move(subsystem)), id_(id) {}

CaptureDevice::~CaptureDevice() { SDL_CloseAudioDevice(id_); }

std::unique_ptr<CaptureDevice> CaptureDevice::open(const std::string& name, int frequency,
                                                   std::string& error) {
  auto subsystem = std::make_unique<AudioSubsystem>();
  if (!subsystem->ok()) {
    error = subsystem->error();
    return nullptr;
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kDeviceBufferFrames;
  SDL_AudioSpec got;
  SDL_ClearError();
  // No allowed changes: SDL converts the device's own format to mono float at `frequency`.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name.c_str(), 1, &want, &got, 0);
  if (id == 0) {
    error = "the capture device does not open (" + sdlError() + ")";
    return nullptr;
  }
  SDL_PauseAudioDevice(id, 0);
  return std::unique_ptr<CaptureDevice>(new CaptureDevice(std::move(subsystem), id));
}

std::size_t CaptureDevice::read(std::span<float> out) {
  const Uint32 bytes = SDL_DequeueAudio(id_, out.data(), static_cast<Uint32>(out.size_bytes()));
  // SDL counts bytes: 1920 dequeued are 480 samples.
  return bytes / sizeof(float);
}

}  // namespace engine::sdl
