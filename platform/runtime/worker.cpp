/*
 * Tasks pass through a mutex-guarded queue to one worker thread, and one condition variable,
 * shared by both sides, signals new work, finished work and the stop. Tasks finish in the order
 * given, so a plain count of them tells whether task N has run.
 */
#include "platform/runtime/worker.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

namespace kade {

Worker::Worker() {
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the block must come before the thread is made.
  pthread_sigmask(SIG_BLOCK, &all, &old);  // the thread starts with every signal blocked
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: Post runs each task itself.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Worker::~Worker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

uint64_t Worker::Post(std::function<void()> task, std::size_t most) {
  if (!thread_.joinable()) {
    task();
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = ++given_;
    return given_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // With `most` at 2, a third task waits here until the first has finished; 0 would never let one
  // in.
  changed_.wait(lock, [&] { return pending_ < most; });
  tasks_.push_back(std::move(task));
  ++pending_;
  changed_.notify_all();
  return ++given_;
}

void Worker::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return pending_ == 0; });
}

void Worker::WaitFor(uint64_t task) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_ >= task; });
}

void Worker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopped, with nothing left to run
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
    // Lowered only after the task has run, so Wait also covers the one already off the queue.
    --pending_;
    ++done_;
    changed_.notify_all();
  }
}

}  // namespace kade
