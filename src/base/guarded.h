// Values that can only be reached through their lock.
//
// Lock order, system-wide: connection, then url, title and executable
// searchers, then the keyword map. No lock is held across a network call, a
// dialog or a wait on the user.
#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace tamolu {

template <class T>
class Mutexed {
 public:
  class Guard {
   public:
    Guard(std::unique_lock<std::mutex> lock, T& v) : lock_(std::move(lock)), v_(&v) {}
    T& operator*() const { return *v_; }
    T* operator->() const { return v_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* v_;
  };

  template <class... Args>
  explicit Mutexed(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Guard lock() {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
      waiting_.fetch_add(1);
      lock.lock();
      waiting_.fetch_sub(1);
    }
    return Guard(std::move(lock), value_);
  }

  // How many threads are in lock() and have found the lock taken: they hold
  // now whatever they took before it, and wait. For tests that need a thread
  // to have come this far.
  int waiting() const { return waiting_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<int> waiting_{0};
  T value_;
};

template <class T>
class RwLocked {
 public:
  class ReadGuard {
   public:
    ReadGuard(std::shared_mutex& m, const T& v) : lock_(m), v_(&v) {}
    const T& operator*() const { return *v_; }
    const T* operator->() const { return v_; }

   private:
    std::shared_lock<std::shared_mutex> lock_;
    const T* v_;
  };
  class WriteGuard {
   public:
    WriteGuard(std::shared_mutex& m, T& v) : lock_(m), v_(&v) {}
    T& operator*() const { return *v_; }
    T* operator->() const { return v_; }

   private:
    std::unique_lock<std::shared_mutex> lock_;
    T* v_;
  };

  template <class... Args>
  explicit RwLocked(Args&&... args) : value_(std::forward<Args>(args)...) {}

  ReadGuard read() { return ReadGuard(mutex_, value_); }
  WriteGuard write() { return WriteGuard(mutex_, value_); }

 private:
  std::shared_mutex mutex_;
  T value_;
};

}  // namespace tamolu
