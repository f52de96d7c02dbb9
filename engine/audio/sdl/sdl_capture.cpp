/*
 * Lists recording devices and opens one as a stream the caller polls for mono float samples. No
 * callback is set, so SDL queues what it records and read drains that queue. A stream takes its
 * own hold on the audio subsystem, separate from the one kept for listing, so it goes on working
 * after the Capture that opened it is gone.
 */
#include "engine/audio/sdl/sdl_capture.h"

#include <SDL.h>

#include <limits>

#include "engine/audio/sdl/sdl_subsystem.h"

namespace engine::sdl {

namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;

class CaptureStream final : public CaptureDevice {
 public:
  CaptureStream(std::unique_ptr<AudioSubsystem> subsystem, SDL_AudioDeviceID id)
      : subsystem_(std::move(subsystem)), id_(id) {}
  // The body runs before the members are destroyed, so the device closes while the subsystem is
  // still up.
  ~CaptureStream() override { SDL_CloseAudioDevice(id_); }
  CaptureStream(const CaptureStream&) = delete;
  CaptureStream& operator=(const CaptureStream&) = delete;

  // The device fills in real time: whatever it queued is ready.
  std::int64_t advance(double /*dt*/) override { return std::numeric_limits<std::int64_t>::max(); }

  std::size_t read(std::span<float> out) override {
    // Takes at most what `out` can hold and gives fewer samples, down to zero, when less is
    // queued: 1024 bytes make 256 samples.
    const Uint32 bytes = SDL_DequeueAudio(id_, out.data(), static_cast<Uint32>(out.size_bytes()));
    return bytes / sizeof(float);
  }

 private:
  std::unique_ptr<AudioSubsystem> subsystem_;  // outlives the device
  SDL_AudioDeviceID id_;
};

}  // namespace

Capture::Capture() : subsystem_(std::make_unique<AudioSubsystem>()) {}

Capture::~Capture() = default;

std::vector<std::string> Capture::deviceNames() {
  std::vector<std::string> names;
  if (!subsystem_->ok()) return names;
  // SDL answers −1 when it cannot tell the number; the loop then does not run and the list stays
  // empty.
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  }
  return names;
}

std::unique_ptr<CaptureDevice> Capture::open(const std::string& deviceName, int frequency,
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
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(deviceName.c_str(), 1, &want, &got, 0);
  if (id == 0) {
    error = "the capture device does not open (" + lastError() + ")";
    return nullptr;
  }
  // SDL opens devices paused, so nothing is recorded before this call.
  SDL_PauseAudioDevice(id, 0);
  return std::make_unique<CaptureStream>(std::move(subsystem), id);
}

}  // namespace engine::sdl
