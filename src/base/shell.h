// What the core needs of the desktop shell. The GTK shell implements it in
// the program; tests and the test host use a fake.
//
// Dialog calls block the calling worker thread until the user has answered;
// they must never be made while the connection lock is held.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace tamolu {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends an event with a JSON payload to the page.
  virtual Status emit(const std::string& event, const nlohmann::ordered_json& payload) = 0;
  virtual void show_main_window() = 0;
  // Answer the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> pick_save_path(const std::string& default_name,
                                                    const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> pick_open_path(const std::vector<FileFilter>& filters) = 0;
  // Hands a link to the system's default handler.
  virtual Status open_url(const std::string& url) = 0;
};

}  // namespace tamolu
