/*
 * Opens an SDL audio device for float stereo and feeds it by queueing. Open first closes what was
 * open, then starts the audio subsystem and the device. Pump measures what is still queued and
 * mixes only the shortfall, at the rate the device really got.
 */
#include "client/AudioOutput.h"

#include <SDL.h>

#include <algorithm>

namespace soccer {

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(int sampleRate) {
  Close();
  if (sampleRate < 8000 || sampleRate > 192000) {
    error_ = "unsupported sample rate " + std::to_string(sampleRate);
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  // Set before the device is opened, so that Close on the failure path also quits the subsystem.
  initialisedAudio_ = true;
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    error_ = std::string("no sound device: ") + SDL_GetError();
    Close();
    return false;
  }
  sampleRate_ = have.freq;
  // SDL opens devices paused, so nothing queued would play without this.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (initialisedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initialisedAudio_ = false;
}

int AudioOutput::Pump(const Mixer& mix, float aheadSeconds) {
  if (!device_) return 0;
  constexpr int kBytesPerFrame = 2 * sizeof(float);
  const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / kBytesPerFrame);
  // At 48000 Hz, 0.06 seconds ahead is 2880 frames; with 2000 queued, 880 are mixed.
  const int target = static_cast<int>(std::clamp(aheadSeconds, 0.01f, 0.5f) * static_cast<float>(sampleRate_));
  const int frames = target - queued;
  if (frames <= 0) return 0;
  // Zeroed first, so an empty mixer queues silence.
  buffer_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  if (mix) mix(buffer_.data(), frames);
  // A mixer that overshoots must not deafen anyone.
  for (float& s : buffer_) s = std::clamp(s, -1.0f, 1.0f);
  SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
  return frames;
}

}  // namespace soccer
