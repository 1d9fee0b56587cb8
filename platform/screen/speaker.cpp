/*
 * Keeps one process-wide speaker pointer, not owned here, and hands out a silent speaker while it
 * is null, so callers need no check.
 */
#include "platform/screen/speaker.h"

#include <chrono>
#include <thread>

namespace kade::screen {

void SilentSpeaker::Delay(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

Speaker* g_speaker = nullptr;

}  // namespace

Speaker& CurrentSpeaker() {
  static SilentSpeaker silent;
  return g_speaker != nullptr ? *g_speaker : silent;
}

void SetSpeaker(Speaker* speaker) { g_speaker = speaker; }

}  // namespace kade::screen
