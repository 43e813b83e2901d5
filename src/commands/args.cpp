#include "commands/args.h"

#include "base/json_read.h"

namespace tamolu::commands {

const Json* Args::find(const char* key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

Error Args::wrap(const char* key, const std::string& message) const {
  return make_error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " +
                        message,
                    ErrorKind::kInvalid);
}

Error Args::missing(const char* key) const {
  return wrap(key, "command " + command_ + " missing required key " + key);
}

template <class T, class F>
static Result<T> required(const Args& a, const Json* v, const char* key, F read,
                          Error (Args::*missing)(const char*) const,
                          Error (Args::*wrap)(const char*, const std::string&) const) {
  if (!v) return (a.*missing)(key);
  auto r = read(*v);
  if (!r) return (a.*wrap)(key, r.error_text());
  return std::move(r).value();
}

template <class T, class F>
static Result<std::optional<T>> optional(const Args& a, const Json* v, const char* key, F read,
                                         Error (Args::*wrap)(const char*, const std::string&) const) {
  if (!v || v->is_null()) return std::optional<T>();
  auto r = read(*v);
  if (!r) return (a.*wrap)(key, r.error_text());
  return std::optional<T>(std::move(r).value());
}

Result<int64_t> Args::i64(const char* key) const {
  return required<int64_t>(*this, find(key), key, json_read::read_i64, &Args::missing, &Args::wrap);
}
Result<std::optional<int64_t>> Args::opt_i64(const char* key) const {
  return optional<int64_t>(*this, find(key), key, json_read::read_i64, &Args::wrap);
}
Result<bool> Args::boolean(const char* key) const {
  return required<bool>(*this, find(key), key, json_read::read_bool, &Args::missing, &Args::wrap);
}
Result<std::optional<bool>> Args::opt_bool(const char* key) const {
  return optional<bool>(*this, find(key), key, json_read::read_bool, &Args::wrap);
}
Result<std::string> Args::text(const char* key) const {
  return required<std::string>(*this, find(key), key, json_read::read_string, &Args::missing,
                               &Args::wrap);
}
Result<std::optional<std::string>> Args::opt_text(const char* key) const {
  return optional<std::string>(*this, find(key), key, json_read::read_string, &Args::wrap);
}

Result<db::Instant> Args::date_time(const char* key) const {
  auto read = [](const Json& v) -> Result<db::Instant> {
    if (!v.is_string()) return json_read::invalid_type(v, "a formatted date and time string");
    return db::parse_rfc3339(v.get_ref<const std::string&>());
  };
  return required<db::Instant>(*this, find(key), key, read, &Args::missing, &Args::wrap);
}

Result<std::vector<KeywordRow>> Args::keyword_rows(const char* key) const {
  return required<std::vector<KeywordRow>>(*this, find(key), key, read_keyword_rows, &Args::missing,
                                           &Args::wrap);
}
Result<std::vector<CategoryRow>> Args::category_rows(const char* key) const {
  return required<std::vector<CategoryRow>>(*this, find(key), key, read_category_rows,
                                            &Args::missing, &Args::wrap);
}

}  // namespace tamolu::commands
