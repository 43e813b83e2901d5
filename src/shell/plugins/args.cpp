#include "shell/plugins/args.h"

namespace tamolu::shell::plugins {

Error invalid_arg(const std::string& command, const std::string& key, const std::string& what) {
  return make_error("invalid args `" + key + "` for command `" + command + "`: " + what);
}

const Json* member(const Json& args, const std::string& key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

Result<std::string> string_arg(const Json& args, const std::string& command,
                               const std::string& key) {
  const Json* v = member(args, key);
  if (!v) return invalid_arg(command, key, "command " + command + " missing required key " + key);
  if (!v->is_string()) return invalid_arg(command, key, "expected a string");
  return v->get<std::string>();
}

Result<int64_t> rid_arg(const Json& args, const std::string& command) {
  const Json* v = member(args, "rid");
  if (!v) return invalid_arg(command, "rid", "command " + command + " missing required key rid");
  if (!v->is_number_integer()) return invalid_arg(command, "rid", "expected an integer");
  if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    return invalid_arg(command, "rid", "expected an integer");
  return v->get<int64_t>();
}

}  // namespace tamolu::shell::plugins
