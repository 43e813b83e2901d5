// The application handle: what every command, thread and hook reaches the
// shared state and the shell through. One per process, alive until exit.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/tracker_channel.h"
#include "base/settings_store.h"
#include "base/shell.h"

namespace tamolu {

struct App {
  std::unique_ptr<AppState> state;
  Shell* shell = nullptr;  // owned by whoever runs the program
  SettingsStores stores;
  TrackerChannel tracker_channel;
  // Seconds without user input, kept by the idle watcher; 300+ is idle.
  std::atomic<uint64_t> idle_seconds{0};
  // Set once the panic hook is installed (end of setup): before it, a panic
  // is printed rather than stored.
  std::atomic<bool> panic_hook_installed{false};
  std::filesystem::path data_dir;
  // Grows by one whenever the live data is replaced as a whole (an import),
  // under the connection lock. The tracker books a span only into the data
  // it was matched against: keyword and category ids of one file can name
  // other rows, or none, in another.
  std::atomic<uint64_t> data_generation{0};
  // Set by the tracker thread once it runs: an exit waits for it to store
  // the open span only when there is one to store.
  std::atomic<bool> tracker_running{false};

  explicit App(std::filesystem::path data_folder)
      : stores(data_folder), data_dir(std::move(data_folder)) {}
};

}  // namespace tamolu
