// The re-match's chunk queue and worker group (rematch_queue.h); every
// member that touches the queue's state takes its mutex.
#include "matcher/rematch_queue.h"

#include <utility>

namespace tamolu::matcher::rematch {

bool ChunkQueue::push(RawRows rows) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return failure_ || queue_.size() < capacity_; });
  if (failure_) return false;
  Chunk chunk{std::move(rows), &results_.emplace_back()};
  queue_.push_back(std::move(chunk));
  ready_.notify_one();
  return true;
}

std::optional<Chunk> ChunkQueue::pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [&] { return failure_ || done_ || !queue_.empty(); });
  if (failure_ || queue_.empty()) return std::nullopt;
  Chunk chunk = std::move(queue_.front());
  queue_.pop_front();
  room_.notify_one();
  return chunk;
}

void ChunkQueue::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  done_ = true;
  ready_.notify_all();
}

void ChunkQueue::fail(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!failure_) failure_ = std::move(text);
  queue_.clear();
  ready_.notify_all();
  room_.notify_all();
}

bool ChunkQueue::failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_.has_value();
}

std::optional<std::string> ChunkQueue::failure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

void WorkerGroup::join() {
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

}  // namespace tamolu::matcher::rematch
