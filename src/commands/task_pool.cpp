#include "commands/task_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace tamolu::commands {

TaskPool::TaskPool(std::size_t threads) {
  threads = std::max<std::size_t>(threads, 1);
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& w : workers_) w.join();
}

void TaskPool::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to run
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "command task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "command task failed\n");
    }
  }
}

TaskPool& TaskPool::commands() {
  // hardware_concurrency may answer 0 when it cannot tell.
  static TaskPool* pool = [] {
    std::size_t n = std::thread::hardware_concurrency();
    return new TaskPool(std::clamp<std::size_t>(n, 2, 8));
  }();
  return *pool;
}

}  // namespace tamolu::commands
