#include "db/migrations.h"

#include <optional>

namespace tamolu::db {

namespace {

bool valid_utf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string last_component(const std::string& path) {
  auto pos = path.rfind('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

// The first file of the folder whose last path component is exactly `name`.
const EmbeddedEntry* find_file(const EmbeddedEntry& folder, const std::string& name) {
  for (const auto& e : folder.entries)
    if (!e.is_folder && last_component(e.path) == name) return &e;
  return nullptr;
}

// Digits with an optional leading "+", leading zeros allowed, no overflow.
Result<uint64_t> parse_id(const std::string& text, const std::string& folder) {
  std::string digits = text;
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  if (digits.empty())
    return make_error("Could not parse migration id from " + folder +
                      ": cannot parse integer from empty string");
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return make_error("Could not parse migration id from " + folder + ": invalid digit found in string");
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10)
      return make_error("Could not parse migration id from " + folder +
                        ": number too large to fit in target type");
    v = v * 10 + d;
  }
  return v;
}

}  // namespace

Result<std::vector<Migration>> build_migration_list(const std::vector<EmbeddedEntry>& root) {
  size_t n = 0;
  for (const auto& e : root)
    if (e.is_folder) ++n;
  std::vector<std::optional<Migration>> slots(n);

  for (const auto& folder : root) {
    if (!folder.is_folder) continue;
    std::string name = last_component(folder.path);
    if (!valid_utf8(name)) return make_error("Could not extract file name from \"" + folder.path + "\"");

    const EmbeddedEntry* up = find_file(folder, "up.sql");
    if (!up) return make_error("Missing upward migration file for migration " + name);
    if (!valid_utf8(up->contents)) return make_error("Could not load contents from " + name + "/up.sql");
    const EmbeddedEntry* down = find_file(folder, "down.sql");
    if (down && !valid_utf8(down->contents))
      return make_error("Could not load contents from " + name + "/down.sql");

    auto dash = name.find('-');
    if (dash == std::string::npos)
      return make_error("Could not extract migration id from file name " + name);
    auto id = parse_id(name.substr(0, dash), name);
    if (!id) return id.error();
    if (*id == 0) return make_error(name + " has an incorrect migration id: migration id cannot be 0");
    if (*id > n) return make_error("Migration ids must be consecutive numbers");
    auto& slot = slots[*id - 1];
    if (slot) return make_error("Multiple migrations detected for migration id: " + std::to_string(*id));
    slot = Migration{up->contents, down ? down->contents : std::string(), name, false};
  }

  bool any = false, gap = false;
  for (const auto& s : slots) (s ? any : gap) = true;
  if (!any) return make_error("Directory does not contain any migration files");
  if (gap) return make_error("Migration ids must be consecutive numbers");

  std::vector<Migration> list;
  list.reserve(n);
  for (auto& s : slots) list.push_back(std::move(*s));
  return list;
}

Status run_migrations(Connection& conn, const std::vector<Migration>& list) {
  auto version = conn.pragma_int("user_version");
  if (!version) return version.error();
  const auto target = static_cast<int64_t>(list.size());
  if (*version == target) return {};
  if (*version > target)
    return make_error("Database version " + std::to_string(*version) +
                      " is newer than the latest migration " + std::to_string(target));

  auto tx = Transaction::begin(conn);
  if (!tx) return tx.error();
  for (int64_t i = *version < 0 ? 0 : *version; i < target; ++i) {
    const Migration& m = list[static_cast<size_t>(i)];
    if (auto s = conn.exec_batch(m.up); !s)
      return make_error("Migration " + m.label + " failed: " + s.error_text());
    if (m.foreign_key_check) {
      bool violated = false;
      auto s = query_each(conn, "PRAGMA foreign_key_check", [&](Statement&) {
        violated = true;
        return Status();
      });
      if (!s) return s;
      if (violated) return make_error("Foreign key check failed after migration " + m.label);
    }
  }
  if (auto s = conn.set_pragma_int("user_version", target); !s) return s;
  return tx->commit();
}

}  // namespace tamolu::db
