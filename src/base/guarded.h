// Values that can only be reached through their lock.
//
// Lock order, system-wide: connection, then url, title and executable
// searchers, then the keyword map. No lock is held across a network call, a
// dialog or a wait on the user.
#pragma once

#include <mutex>
#include <shared_mutex>

namespace tamolu {

template <class T>
class Mutexed {
 public:
  class Guard {
   public:
    Guard(std::mutex& m, T& v) : lock_(m), v_(&v) {}
    T& operator*() const { return *v_; }
    T* operator->() const { return v_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* v_;
  };

  template <class... Args>
  explicit Mutexed(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Guard lock() { return Guard(mutex_, value_); }

 private:
  std::mutex mutex_;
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
