// What the sampler and the power watcher send to the tracker.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "db/time_format.h"

namespace tamolu {

// One sample of the foreground window; the tracker keeps its open span in
// the same record.
struct WindowRecord {
  std::optional<std::string> title;
  std::optional<std::string> url;
  std::optional<std::string> executable_name;
  std::optional<std::string> bundle_identifier;
  db::Instant date_from{};
  db::Instant date_to{};
  int64_t seconds = 0;
  double width = 0, height = 0, x = 0, y = 0;
  // The monotonic clock when the sample was taken. The wall clock can jump
  // (a user setting it, a network time step); a span is never booked longer
  // than the time that really passed between its two samples.
  std::chrono::steady_clock::time_point steady{};
};

struct Suspend {};
struct Resume {};
// The program is ending: the tracker stores the open span, closed now, and
// every span still waiting to be stored, waiting for the database no later
// than `deadline`; then it books nothing more and sets `done`.
struct Finish {
  std::shared_ptr<std::promise<void>> done;
  std::chrono::steady_clock::time_point deadline;
};
using TrackerMessage = std::variant<WindowRecord, Suspend, Resume, Finish>;

// Unbounded multi-producer channel; sending never blocks. It never
// disconnects: the one channel lives as long as the App that owns it.
class TrackerChannel {
 public:
  void send(TrackerMessage message) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(message));
    }
    ready_.notify_one();
  }

  TrackerMessage receive() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty(); });
    TrackerMessage m = std::move(queue_.front());
    queue_.pop_front();
    return m;
  }

  std::optional<TrackerMessage> receive_for(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return std::nullopt;
    TrackerMessage m = std::move(queue_.front());
    queue_.pop_front();
    return m;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TrackerMessage> queue_;
};

}  // namespace tamolu
