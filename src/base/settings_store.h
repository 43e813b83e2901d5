// JSON key-value stores kept in files inside the data folder (".settings"
// and any other name the page asks for). One shared instance per file, so
// the native side and the page never overwrite each other's keys. Every use
// runs under the collection's one lock.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "base/result.h"

namespace tamolu {

// Far more than the few keys any store of ours holds.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

  // Loads the file; a missing or unreadable file leaves the store empty,
  // and any but a missing one says why on standard error.
  void load_or_empty();
  // Reads the file when it is a regular file of at most
  // kMaxSettingsFileBytes holding a JSON object nested no deeper than
  // kMaxJsonDepth; otherwise answers why and keeps the values as they are.
  // Never blocks on what stands in the file's place (a named pipe).
  Status reload();
  Status save() const;

  const nlohmann::ordered_json* get(const std::string& key) const;
  void set(const std::string& key, nlohmann::ordered_json value);
  bool has(const std::string& key) const { return values_.contains(key); }
  bool remove(const std::string& key);
  void clear() { values_ = nlohmann::ordered_json::object(); }
  const nlohmann::ordered_json& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
};

class SettingsStores {
 public:
  explicit SettingsStores(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

  // Runs `use` with the store of `name` (a path relative to the data folder),
  // opening and loading it on first use. Names that would leave the data
  // folder (absolute paths, "..") are refused.
  Status with_store(const std::string& name, const std::function<Status(SettingsStore&)>& use);

  // The full path a store name resolves to, or the refusal text.
  Result<std::filesystem::path> resolve(const std::string& name) const;

 private:
  std::filesystem::path data_dir_;
  std::mutex mutex_;
  std::map<std::filesystem::path, SettingsStore> stores_;
};

inline constexpr const char* kSettingsStoreName = ".settings";

}  // namespace tamolu
