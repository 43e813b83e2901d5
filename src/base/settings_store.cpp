#include "base/settings_store.h"

#include <fstream>
#include <sstream>

namespace tamolu {

namespace fs = std::filesystem;

void SettingsStore::load_or_empty() {
  if (!reload().ok()) values_ = nlohmann::ordered_json::object();
}

Status SettingsStore::reload() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return make_error("failed to read " + file_.string());
  std::stringstream buf;
  buf << in.rdbuf();
  auto parsed = nlohmann::ordered_json::parse(buf.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return make_error("failed to parse " + file_.string());
  values_ = std::move(parsed);
  return {};
}

Status SettingsStore::save() const {
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // Write beside the file and rename, so a crash never leaves half a store.
  fs::path tmp = file_;
  tmp += ".tmp";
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
