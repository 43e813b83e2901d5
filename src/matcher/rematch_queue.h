// The hand-over between the re-match's reading thread and its workers: the
// rows read, in chunks, and each chunk's answer. The command thread (which
// holds the connection lock) pushes chunks; the workers, which hold no
// connection lock, pop them. The queue's own mutex guards its state and is
// never held while a chunk is read or matched.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/result.h"

namespace tamolu::matcher::rematch {

// Rows as the command thread reads them: the column bytes copied into one
// buffer, a trigger's texts made and its dates parsed by the worker that
// matches it. The command thread reads every row and writes every change,
// so it is the one that bounds a re-match on two cores; what can be done
// beside the matching is done there.
struct RawRows {
  static constexpr int kTexts = 6;  // url, title, executable, bundle, from, to
  struct Row {
    int64_t id = 0;
    std::array<size_t, kTexts> at{};
    std::array<int64_t, kTexts> size{};  // -1: NULL
  };
  std::string bytes;
  std::vector<Row> rows;

  std::optional<std::string> text(const Row& r, int i) const {
    if (r.size[i] < 0) return std::nullopt;
    return std::string(bytes, r.at[i], static_cast<size_t>(r.size[i]));
  }
  std::string_view view(const Row& r, int i) const {
    return std::string_view(bytes).substr(r.at[i], static_cast<size_t>(r.size[i]));
  }
};

// What the matcher says of one trigger: its keyword, or none.
struct Outcome {
  int64_t trigger_id = 0;
  std::optional<int64_t> keyword_id;
};

// A worker's answer for one chunk: the outcomes, or the first date of the
// chunk that does not read.
struct ChunkResult {
  std::vector<Outcome> outcomes;
  Status status;
};

struct Chunk {
  RawRows rows;
  ChunkResult* result = nullptr;  // where the worker puts its answer
};

// The command thread pushes chunks, the workers pop them. push() waits while
// the queue is full and answers false once the run has failed; pop() answers
// nothing once the rows are all read (or the run has failed).
class ChunkQueue {
 public:
  explicit ChunkQueue(size_t capacity) : capacity_(capacity) {}

  bool push(RawRows rows);
  std::optional<Chunk> pop();
  // No more rows will be pushed.
  void finish();
  // Ends the run with `text` (the first failure is kept); the queued chunks go.
  void fail(std::string text);
  bool failed();
  std::optional<std::string> failure();

  // The workers' answers, chunk by chunk in reading order. Read only after
  // every worker has been joined.
  std::deque<ChunkResult>& results() { return results_; }

 private:
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Chunk> queue_;
  std::deque<ChunkResult> results_;  // a deque: elements never move
  size_t capacity_;
  bool done_ = false;
  std::optional<std::string> failure_;
};

// Joins the workers on every way out, after stopping them: they work on rows
// and totals that must outlive them.
class WorkerGroup {
 public:
  WorkerGroup(ChunkQueue& queue, size_t workers) : queue_(queue) { threads_.reserve(workers); }
  ~WorkerGroup() { join(); }
  void add(std::thread t) { threads_.push_back(std::move(t)); }
  void join();
  void stop() { queue_.fail("the re-match was stopped"); }

 private:
  ChunkQueue& queue_;
  std::vector<std::thread> threads_;
};

}  // namespace tamolu::matcher::rematch
