// Handles ("rids") that the page holds on native objects: an open store, an
// update found by a check. One table for the whole process, so
// "plugin:resources|close" can drop any of them. Safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tamolu::shell::plugins {

struct Resource {
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  int64_t add(std::shared_ptr<Resource> resource);
  // The resource of `rid` when it is of type T; null otherwise.
  template <class T>
  std::shared_ptr<T> get(int64_t rid) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(rid);
    return it == entries_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  bool close(int64_t rid);

 private:
  std::mutex mutex_;
  int64_t next_ = 1;
  std::unordered_map<int64_t, std::shared_ptr<Resource>> entries_;
};

ResourceTable& resources();

}  // namespace tamolu::shell::plugins
