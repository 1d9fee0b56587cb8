// Retrying a lock that another program may hold for a moment.
//
// The door's engine retries a refused lock at once, up to a limit, which on a DOS network
// spreads the tries over the time of as many network round trips. A host answers a lock
// request in microseconds, so the tries here are spaced by a short sleep: a writer that is
// preempted while it holds its lock no longer makes every other writer fail.
#pragma once

#include <functional>

namespace kade {

// Table locks: tried at most kTableLockTries times.
constexpr int kTableLockTries = 1001;
// The memo file's byte-0 lock before Save: tried at most kMemoLockTries times.
constexpr int kMemoLockTries = 10;

// Calls attempt() up to `tries` times until it returns true, sleeping pauseMicros between
// the tries. Returns whether it succeeded.
bool RetryLock(int tries, int pauseMicros, const std::function<bool()>& attempt);

// The pauses the engine uses between tries.
constexpr int kTableLockPauseMicros = 1000;
constexpr int kMemoLockPauseMicros = 20000;

}  // namespace kade
