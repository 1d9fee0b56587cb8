#include "platform/runtime/worker.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kade {
namespace {

// Tasks run in the order given, on a thread that takes no signal; Wait sees them all done,
// and a limit holds the job back while that many are on their way.
TEST(WorkerTest, RunsTasksInOrderOffTheJobsThreadAndWithoutSignals) {
  std::vector<int> order;
  std::atomic<int> onTheirWay{0}, most{0}, done{0};
  int mostGiven = 0;  // handed over and not yet done, as the job sees it after Post
  bool signalsBlocked = true;
  std::thread::id ran;
  {
    Worker worker;
    for (int i = 0; i < 50; ++i) {
      worker.Post(
          [&, i] {
            int now = ++onTheirWay;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            order.push_back(i);
            sigset_t mask;
            pthread_sigmask(SIG_SETMASK, nullptr, &mask);
            signalsBlocked = signalsBlocked && sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM);
            ran = std::this_thread::get_id();
            --onTheirWay;
            ++done;
          },
          2);
      mostGiven = std::max(mostGiven, i + 1 - done.load());
    }
    worker.Wait();
    EXPECT_EQ(order.size(), 50u);
    worker.Post([&] { order.push_back(50); });
  }  // the end of the worker runs what is queued
  ASSERT_EQ(order.size(), 51u);
  for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_LE(most.load(), 1);  // one at a time
  EXPECT_LE(mostGiven, 2);
  EXPECT_TRUE(signalsBlocked);
  EXPECT_NE(ran, std::this_thread::get_id());
}

}  // namespace
}  // namespace kade
