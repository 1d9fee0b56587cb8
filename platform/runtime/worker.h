// A thread of the job's own that runs tasks one after another, in the order they are given,
// while the job goes on: the writing of a file behind the job, the reading of a file ahead of
// it. The thread takes no signal, so signals stay with the job's thread and its handlers.
// Where the host gives no thread, Post runs the task at once, so a job is never the worse
// for having asked.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kade {

class Worker {
 public:
  Worker();
  // Runs what is still queued, then ends the thread.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Queues the task, which must not throw, and returns its number (1 for the first). First
  // waits while `most` tasks are waiting or running, so a job that hands over faster than
  // the tasks run holds no more than that many.
  uint64_t Post(std::function<void()> task, std::size_t most = SIZE_MAX);
  // Waits until every task given has run.
  void Wait();
  // Waits until the task numbered `task`, and so every one before it, has run.
  void WaitFor(uint64_t task);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  std::size_t pending_ = 0;  // queued or running
  uint64_t given_ = 0, done_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kade
