// The PC speaker. The terminal back end rings the bell once per signal; tests record
// frequencies and durations.
#pragma once

#include <cstdint>
#include <vector>

namespace kade::screen {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(unsigned hz) = 0;  // switches the speaker on at hz
  virtual void NoSound() = 0;           // switches it off; ends a signal
  virtual void Delay(unsigned ms) = 0;  // waits
  virtual void Bell() = 0;              // the console's BEL character
};

// Records every call; Sound/NoSound/Delay/Bell as events.
class RecordingSpeaker : public Speaker {
 public:
  struct Event {
    enum Kind { kSound, kNoSound, kDelay, kBell } kind;
    unsigned value;  // hz for kSound, ms for kDelay
    bool operator==(const Event&) const = default;
  };
  void Sound(unsigned hz) override { events.push_back({Event::kSound, hz}); }
  void NoSound() override { events.push_back({Event::kNoSound, 0}); }
  void Delay(unsigned ms) override { events.push_back({Event::kDelay, ms}); }
  void Bell() override { events.push_back({Event::kBell, 0}); }
  std::vector<Event> events;
};

// A speaker that does nothing (the default until a back end installs one).
class SilentSpeaker : public Speaker {
 public:
  void Sound(unsigned) override {}
  void NoSound() override {}
  void Delay(unsigned ms) override;  // still waits
  void Bell() override {}
};

Speaker& CurrentSpeaker();
void SetSpeaker(Speaker* speaker);  // nullptr restores the silent one

}  // namespace kade::screen
