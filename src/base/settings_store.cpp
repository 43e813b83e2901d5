#include "base/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/json_depth.h"

namespace tamolu {

namespace fs = std::filesystem;

void SettingsStore::load_or_empty() {
  Status loaded = reload();
  if (loaded) return;
  values_ = nlohmann::ordered_json::object();
  // A missing file is the usual first start, not worth a word.
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file_, ec)))
    return;
  std::fprintf(stderr, "%s; the store starts empty\n", loaded.error_text().c_str());
}

Status SettingsStore::reload() {
  // Opened without blocking, so that a named pipe in the file's place does
  // not hold the start; only a regular file is read, and at most
  // kMaxSettingsFileBytes of it (one byte more tells that it is larger).
  const std::string name = file_.string();
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return make_error("failed to read " + name + ": " + std::strerror(errno));
  struct stat st {};
  Status outcome;
  std::string text;
  if (::fstat(fd, &st) != 0) {
    outcome = make_error("failed to read " + name + ": " + std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    outcome = make_error("the settings file " + name + " is not a regular file and was not read");
  } else if (st.st_size > static_cast<off_t>(kMaxSettingsFileBytes)) {
    outcome = make_error("the settings file " + name + " is larger than 1 MiB and was not read");
  } else {
    text.resize(kMaxSettingsFileBytes + 1);
    size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        outcome = make_error("failed to read " + name + ": " + std::strerror(errno));
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    if (outcome && got > kMaxSettingsFileBytes)
      outcome = make_error("the settings file " + name + " is larger than 1 MiB and was not read");
  }
  ::close(fd);
  if (!outcome) return outcome;
  // The parser recurses once per level: a deep text would overflow the stack.
  if (auto depth = check_json_depth(text); !depth)
    return make_error("the settings file " + name + " was not read: " + depth.error_text());
  auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return make_error("failed to parse " + name);
  values_ = std::move(parsed);
  return {};
}

Status SettingsStore::save() const {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // Write beside the file and rename, so a crash never leaves half a store.
  fs::path tmp = file_;
  tmp += ".tmp";
  // Whatever stands there (a named pipe would block the open) goes first.
  fs::remove(tmp, ec);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return make_error("failed to write " + file_.string());
    out << values_.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!out.good()) return make_error("failed to write " + file_.string());
  }
  fs::rename(tmp, file_, ec);
  if (ec) return make_error("failed to write " + file_.string() + ": " + ec.message());
  return {};
}

const nlohmann::ordered_json* SettingsStore::get(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

void SettingsStore::set(const std::string& key, nlohmann::ordered_json value) {
  values_[key] = std::move(value);
}

bool SettingsStore::remove(const std::string& key) { return values_.erase(key) > 0; }

Result<fs::path> SettingsStores::resolve(const std::string& name) const {
  fs::path rel(name);
  if (name.empty() || rel.is_absolute() || rel.has_root_name())
    return make_error("store path must be relative to the data folder: " + name);
  for (const auto& part : rel)
    if (part == "..") return make_error("store path must stay inside the data folder: " + name);
  if (rel.filename().empty() || rel.filename() == ".")
    return make_error("store path names a folder: " + name);
  // The check is made on the path as the file system will follow it: a
  // link anywhere along the existing part (a folder linked elsewhere, a
  // file linked outside) is resolved first. A link that leads nowhere
  // cannot be checked and is refused.
  std::error_code ec;
  fs::path base = fs::weakly_canonical(data_dir_, ec);
  if (ec) return make_error("cannot resolve the data folder " + data_dir_.string() + ": " + ec.message());
  fs::path walked = data_dir_;
  for (const auto& part : rel) {
    walked /= part;
    if (fs::is_symlink(fs::symlink_status(walked, ec)) && !fs::exists(walked, ec))
      return make_error("store path leads through a broken link: " + name);
  }
  fs::path full = fs::weakly_canonical(data_dir_ / rel, ec);
  if (ec) return make_error("cannot resolve the store path " + name + ": " + ec.message());
  fs::path inside = full.lexically_relative(base);
  if (inside.empty() || inside == "." || *inside.begin() == "..")
    return make_error("store path must stay inside the data folder: " + name);
  if (fs::is_directory(full, ec)) return make_error("store path names a folder: " + name);
  return full;
}

Status SettingsStores::with_store(const std::string& name,
                                  const std::function<Status(SettingsStore&)>& use) {
  auto path = resolve(name);
  if (!path) return path.error();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = stores_.find(*path);
  if (it == stores_.end()) {
    it = stores_.emplace(*path, SettingsStore(*path)).first;
    it->second.load_or_empty();
  }
  return use(it->second);
}

}  // namespace tamolu
