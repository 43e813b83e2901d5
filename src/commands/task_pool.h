// A small fixed pool of worker threads for command tasks.
//
// Tasks start in the order they were posted, several at a time. Tasks catch
// their own failures (the command router records them as panics at its task
// root); anything that still escapes is written to standard error and the
// worker goes on, so one bad task never ends the process.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tamolu::commands {

class TaskPool {
 public:
  // At least one worker; `threads` 0 means one.
  explicit TaskPool(std::size_t threads);
  // Lets the queued tasks finish, then joins the workers.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void post(std::function<void()> task);
  std::size_t size() const { return workers_.size(); }

  // The pool command tasks run on: max(2, hardware threads), capped at 8.
  // Created on first use and never destroyed, so a task still running at
  // exit is not joined by a static destructor.
  static TaskPool& commands();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tamolu::commands
