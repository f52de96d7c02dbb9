/*
 * Records capture devices into audio clips during the frame's input step. `start` picks a device
 * by name, opens it through the back end and adds a Recording; `sampleInput` then moves each
 * device's new samples into its clip until `end` is called, the clip is destroyed or, without
 * looping, it is full. The back end is made on first use and stays until the file microphone
 * replaces it, which ends the running recordings.
 */
#include "engine/audio/microphone.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/capture_device.h"
#include "engine/audio/file_capture.h"
#include "engine/audio/sdl/sdl_capture.h"

namespace engine {

namespace {
constexpr int kMaxLengthSec = 3600;
constexpr int kMaxFrequency = 192000;
}  // namespace

struct Microphone::Recording {
  std::string device;
  Ref<AudioClip> clip;
  bool loop = false;
  std::int64_t written = 0;  // samples recorded since the start
  std::unique_ptr<CaptureDevice> capture;
  std::vector<float> scratch;
  bool finished = false;
};

Microphone::Microphone(World& world) : world_(world) {}

// Defined here because the header only declares Recording and CaptureBackend, and the unique_ptr
// members need the complete types to delete them.
Microphone::~Microphone() = default;

void Microphone::refreshDevices() {
  // Only a platform with SDL audio touches the machine's devices.
  if (!backend_ && world_.platform().audio == AudioBackend::Sdl) {
    backend_ = std::make_unique<sdl::Capture>();
  }
  if (backend_) {
    devices_ = backend_->deviceNames();
  } else {
    devices_.clear();
  }
}

const std::vector<std::string>& Microphone::devices() {
  refreshDevices();
  return devices_;
}

// The result points into devices_ or recordings_, so it lasts only until that list changes. With
// no device listed, an empty name falls back to the first recording, so one whose device has gone
// can still be reached.
const std::string* Microphone::resolve(const std::string& deviceName) const {
  if (deviceName.empty()) {
    if (!devices_.empty()) return &devices_.front();
    return recordings_.empty() ? nullptr : &recordings_.front()->device;
  }
  auto it = std::find(devices_.begin(), devices_.end(), deviceName);
  return it == devices_.end() ? nullptr : &*it;
}

const Microphone::Recording* Microphone::find(const std::string& deviceName) const {
  const std::string* name = deviceName.empty() ? resolve(deviceName) : &deviceName;
  if (!name) return nullptr;
  for (const auto& r : recordings_) {
    if (r->device == *name) return r.get();
  }
  return nullptr;
}

AudioClip* Microphone::start(const std::string& deviceName, bool loop, int lengthSec,
                             int frequency) {
  if (lengthSec <= 0 || lengthSec > kMaxLengthSec || frequency <= 0 || frequency > kMaxFrequency) {
    world_.logger().error("Microphone.start: length " + std::to_string(lengthSec) +
                          " s and frequency " + std::to_string(frequency) +
                          " Hz must be within 1.." + std::to_string(kMaxLengthSec) + " s and 1.." +
                          std::to_string(kMaxFrequency) + " Hz");
    return nullptr;
  }
  refreshDevices();
  const std::string* resolved = resolve(deviceName);
  if (!resolved) {
    world_.logger().error(deviceName.empty()
                              ? std::string("Microphone.start: there is no recording device")
                              : "Microphone.start: no recording device named '" + deviceName + "'");
    return nullptr;
  }
  // A copy, because `end` may erase the Recording that owns the string `resolved` points to.
  const std::string name = *resolved;
  end(name);

  auto r = std::make_unique<Recording>();
  r->device = name;
  r->loop = loop;
  std::string why;
  // backend_ is set here, as names reach either list only through a back end. If the open fails,
  // the earlier recording on this device has already ended.
  r->capture = backend_->open(name, frequency, why);
  if (!r->capture) {
    world_.logger().error("Microphone '" + name + "': " + why);
    return nullptr;
  }
  // A tenth of a second per copy keeps the buffer small; longer frames take several copies.
  r->scratch.resize(static_cast<std::size_t>(std::max(frequency / 10, 64)));
  // The limits checked above keep the product inside an int: 3600 × 192000 is 691,200,000.
  AudioClip& clip = AudioClip::create(world_, "Microphone", lengthSec * frequency, 1, frequency);
  r->clip = clip;
  recordings_.push_back(std::move(r));
  return &clip;
}

void Microphone::end(const std::string& deviceName) {
  const Recording* r = find(deviceName);
  // Without a match r is null and equals no entry, so nothing is erased.
  std::erase_if(recordings_, [r](const auto& item) { return item.get() == r; });
}

bool Microphone::isRecording(const std::string& deviceName) const {
  return find(deviceName) != nullptr;
}

int Microphone::getPosition(const std::string& deviceName) const {
  const Recording* r = find(deviceName);
  const AudioClip* clip = r ? r->clip.get() : nullptr;
  if (!clip) return 0;
  return static_cast<int>(r->written % clip->samples());
}

bool Microphone::useFileMicrophone(const std::string& wavPath, std::string* error) {
  // The recordings go first, since their devices came from the back end about to be replaced.
  recordings_.clear();
  auto file = std::make_unique<FileCapture>(wavPath);
  file_ = file.get();
  backend_ = std::move(file);
  devices_.assign(1, file_->deviceName());
  if (const std::string& why = file_->error(); !why.empty()) {
    world_.logger().error("Microphone: " + why);
    if (error) *error = why;
    return false;
  }
  if (error) error->clear();
  return true;
}

void Microphone::sampleInput() {
  if (recordings_.empty()) return;
  const float dt = world_.time().deltaTime();
  for (auto& r : recordings_) record(*r, dt);
  std::erase_if(recordings_, [](const auto& r) { return r->finished; });
}

void Microphone::record(Recording& r, float dt) {
  AudioClip* clip = r.clip.get();
  if (!clip) {
    r.finished = true;  // the clip was destroyed under the recording
    return;
  }
  const std::int64_t length = clip->samples();
  std::int64_t want = r.capture->advance(dt);
  // Without looping, recording stops exactly at the clip's end: with a length of 48000, 47500
  // written and 800 ready, only 500 are taken.
  if (!r.loop) want = std::min(want, length - r.written);
  while (want > 0) {
    auto n = static_cast<std::size_t>(std::min<std::int64_t>(want, std::ssize(r.scratch)));
    n = r.capture->read(std::span(r.scratch.data(), n));
    // `advance` may report more than the device holds, so an empty read ends this frame's copying.
    if (n == 0) break;
    clip->setData(std::span<const float>(r.scratch.data(), n),
                  static_cast<int>(r.written % length));
    r.written += static_cast<std::int64_t>(n);
    want -= static_cast<std::int64_t>(n);
  }
  if (!r.loop && r.written >= length) r.finished = true;
}

}  // namespace engine
