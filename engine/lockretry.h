// Retrying a lock that another program may hold for a moment.
//
// The door's engine retries a refused lock at once, up to a limit, which on a DOS network
// spreads the tries over the time of as many network round trips. A host answers a lock
// request in microseconds, so the tries here are spaced by a short sleep: a writer that is
// preempted while it holds its lock no longer makes every other writer fail.
#pragma once

#include <functional>

namespace kade {

// Table locks: tried at most 1001 times, about a second in all.
constexpr int kTableLockTries = 1001;
constexpr int kTableLockPauseMicros = 1000;
// The memo file's byte-0 lock before Save: the door tries it 10 times. Another writer holds
// it for every memo it saves, and ten tries spread over a few microseconds would often all
// fall into such moments; so the tries are polled densely for about 0.2 seconds, the time
// ten tries over a network take.
constexpr int kMemoLockTries = 2000;
constexpr int kMemoLockPauseMicros = 100;

// Calls attempt() up to `tries` times until it returns true, sleeping pauseMicros between
// the tries. Returns whether it succeeded.
bool RetryLock(int tries, int pauseMicros, const std::function<bool()>& attempt);

}  // namespace kade
