// tamolu-test-host DATA_DIR
//
// The native core without a window, for the front end's browser tests. It
// opens (creating and migrating) DATA_DIR/.sqlite3 exactly as the program's
// setup does, then reads requests from stdin and writes answers to stdout,
// one JSON object per line, each request answered in order before the next
// is read. Nothing runs in the background: no sampler, idle watcher,
// tracker thread or vendor threads.
//
// Requests (N is any JSON value the caller picks, echoed back as "id"):
//
//   {"id":N,"cmd":NAME,"args":{...}}
//       Runs command NAME with the argument object ("args" may be left out
//       for no arguments). Answers {"id":N,"ok":VALUE} with the value the
//       page's call would resolve with, or {"id":N,"err":TEXT} with the text
//       it would be rejected with (an unknown name: "Command NAME not found")
//       and, where the error has a kind, "kind":KIND beside it, as the
//       program's bridge sends them.
//
//   {"id":N,"sample":{"title":T,"url":U,"executable_name":E,"at":TIME}}
//       One foreground-window sample, handed to the tracker as the sampler
//       would send it, with TIME (RFC 3339) as the sample's clock; the three
//       texts may be null or left out. The tracker then handles it at once.
//       The tracker's open span starts at the first sample's TIME.
//
//   {"id":N,"idle":SECONDS}
//       Sets the seconds without user input that the tracker sees (300 or
//       more is idle).
//
//   {"id":N,"power":"suspend"|"resume","at":TIME}
//       A power notice for the tracker. "at" is optional: the time a resume
//       restarts the open span at; without it, the latest sample's TIME.
//
//   {"id":N,"dialog":{"save":PATH}}   {"id":N,"dialog":{"open":PATH}}
//   {"id":N,"dialog":null}
//       What the next save (or open) file dialog answers: PATH once, after
//       which dialogs cancel again. null makes both cancel. The dialog is
//       consumed by the next command that shows one (export_database,
//       export_panics, import_database).
//
// Each of sample, idle, power and dialog answers {"id":N,"ok":null} once
// done, or {"id":N,"err":TEXT} when it fails. A line that is not such a
// request answers {"id":N,"err":TEXT} (id null when it has none).
//
// Events the core sends to the page are written as they happen, before the
// answer of the request that caused them:
//
//   {"event":NAME,"payload":VALUE}
//
// Links the core opens are written as {"event":"openUrl","payload":URL}
// rather than opened, and a request to show the main window as
// {"event":"showMainWindow","payload":null}.
//
// A failed setup writes "Failed to setup app: error encountered during setup
// hook: TEXT" to stderr, as the program does, and exits 1.
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "app/app.h"
#include "base/broken_pipe.h"
#include "base/json_depth.h"
#include "base/json_text.h"
#include "commands/router.h"
#include "db/migrations.h"
#include "db/time_format.h"
#include "main/startup.h"
#include "tracker/tracker.h"

namespace {

using tamolu::Json;
using tamolu::Result;
using tamolu::Status;

std::mutex out_mutex;

void write_line(const Json& line) {
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::lock_guard<std::mutex> lock(out_mutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

Json ok_line(const Json& id, Json value) {
  Json o = Json::object();
  o["id"] = id;
  o["ok"] = std::move(value);
  return o;
}

Json err_line(const Json& id, const tamolu::Error& error) {
  Json o = Json::object();
  o["id"] = id;
  o.update(tamolu::commands::rejection_json(error));
  return o;
}

Json err_line(const Json& id, const std::string& text) { return err_line(id, tamolu::make_error(text)); }

class StdoutShell : public tamolu::Shell {
 public:
  Status emit(const std::string& event, const Json& payload) override {
    Json o = Json::object();
    o["event"] = event;
    o["payload"] = payload;
    write_line(o);
    return {};
  }
  void show_main_window() override { (void)emit("showMainWindow", nullptr); }
  std::optional<std::string> pick_save_path(const std::string&,
                                            const std::vector<tamolu::FileFilter>&) override {
    return take(next_save);
  }
  std::optional<std::string> pick_open_path(const std::vector<tamolu::FileFilter>&) override {
    return take(next_open);
  }
  Status open_url(const std::string& url) override { return emit("openUrl", url); }

  void set_dialogs(std::optional<std::string> save, std::optional<std::string> open) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_save = std::move(save);
    next_open = std::move(open);
  }

 private:
  std::optional<std::string> take(std::optional<std::string>& slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(slot, std::nullopt);
  }
  std::mutex mutex_;
  std::optional<std::string> next_save, next_open;
};

class Host {
 public:
  Host(tamolu::App& app, StdoutShell& shell) : app_(app), shell_(shell) {}

  Json handle(const Json& request) {
    Json id = request.is_object() && request.contains("id") ? request["id"] : Json(nullptr);
    if (!request.is_object()) return err_line(id, "a request must be a JSON object");
    if (request.contains("cmd")) return command(id, request);
    if (request.contains("sample")) return done(id, sample(request["sample"]));
    if (request.contains("idle")) return done(id, idle(request["idle"]));
    if (request.contains("power")) return done(id, power(request));
    if (request.contains("dialog")) return done(id, dialog(request["dialog"]));
    return err_line(id, "unknown request: expected cmd, sample, idle, power or dialog");
  }

 private:
  static Json done(const Json& id, const Status& s) {
    return s ? ok_line(id, nullptr) : err_line(id, s.error());
  }

  Json command(const Json& id, const Json& request) {
    const Json& name = request["cmd"];
    if (!name.is_string()) return err_line(id, "cmd must be a string");
    Json args = request.contains("args") ? request["args"] : Json::object();
    Result<Json> answer = tamolu::commands::run_command(app_, name.get<std::string>(), args);
    if (!answer) return err_line(id, answer.error());
    // An answer written as text goes into the line as the value it writes.
    if (tamolu::is_written_json(*answer)) return ok_line(id, Json::parse(tamolu::json_text(*answer)));
    return ok_line(id, std::move(answer).value());
  }

  static Result<std::optional<std::string>> opt_text(const Json& o, const char* key) {
    if (!o.contains(key) || o[key].is_null()) return std::optional<std::string>();
    if (!o[key].is_string()) return tamolu::make_error(std::string(key) + " must be a string");
    return std::optional<std::string>(o[key].get<std::string>());
  }

  static Result<tamolu::db::Instant> instant(const Json& o, const char* key) {
    if (!o.contains(key) || !o[key].is_string())
      return tamolu::make_error(std::string(key) + " must be an RFC 3339 date-time string");
    return tamolu::db::parse_rfc3339(o[key].get<std::string>());
  }

  Status sample(const Json& s) {
    if (!s.is_object()) return tamolu::make_error("sample must be an object");
    tamolu::WindowRecord record;
    TRY_ASSIGN(record.title, opt_text(s, "title"));
    TRY_ASSIGN(record.url, opt_text(s, "url"));
    TRY_ASSIGN(record.executable_name, opt_text(s, "executable_name"));
    TRY_ASSIGN(tamolu::db::Instant at, instant(s, "at"));
    record.date_from = record.date_to = at;
    last_sample_ = at;
    return step(tamolu::TrackerMessage(std::move(record)), at);
  }

  Status idle(const Json& v) {
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
      return tamolu::make_error("idle must be a whole number of seconds, 0 or more");
    app_.idle_seconds.store(v.get<uint64_t>());
    return {};
  }

  Status power(const Json& request) {
    const Json& kind = request["power"];
    std::optional<tamolu::db::Instant> at = last_sample_;
    if (request.contains("at")) {
      TRY_ASSIGN(at, instant(request, "at"));
    }
    if (kind == "suspend") return step(tamolu::Suspend{}, at.value_or(tamolu::db::now()));
    if (kind == "resume") return step(tamolu::Resume{}, at.value_or(tamolu::db::now()));
    return tamolu::make_error("power must be \"suspend\" or \"resume\"");
  }

  Status dialog(const Json& d) {
    if (d.is_null()) {
      shell_.set_dialogs(std::nullopt, std::nullopt);
      return {};
    }
    if (d.is_object() && d.size() == 1) {
      if (d.contains("save") && d["save"].is_string()) {
        shell_.set_dialogs(d["save"].get<std::string>(), std::nullopt);
        return {};
      }
      if (d.contains("open") && d["open"].is_string()) {
        shell_.set_dialogs(std::nullopt, d["open"].get<std::string>());
        return {};
      }
    }
    return tamolu::make_error("dialog must be {\"save\":PATH}, {\"open\":PATH} or null");
  }

  // The tracker runs on this thread, one message at a time, with `at` as
  // its clock (a sample closes the open span at its own time).
  Status step(tamolu::TrackerMessage message, tamolu::db::Instant at) {
    if (!tracker_) tracker_ = tamolu::tracker::start_state(at);
    tracker_->clock = [at] { return at; };
    app_.tracker_channel.send(std::move(message));
    return tamolu::tracker::run_tracker_step(app_, *tracker_);
  }

  std::optional<tamolu::tracker::TrackerState> tracker_;

  tamolu::App& app_;
  StdoutShell& shell_;
  std::optional<tamolu::db::Instant> last_sample_;
};

}  // namespace

int main(int argc, char** argv) {
  tamolu::ignore_broken_pipes();
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
    return 2;
  }
  StdoutShell shell;
  tamolu::App app{std::filesystem::path(argv[1])};
  app.shell = &shell;
  auto fail = [](const std::string& text) {
    std::fprintf(stderr, "Failed to setup app: %s\n", text.c_str());
    return 1;
  };
  auto state = tamolu::AppState::create();
  if (!state) return fail(state.error_text());
  app.state = std::move(state).value();
  auto list = tamolu::db::build_migration_list(tamolu::db::embedded_migrations());
  if (!list) return fail(list.error_text());
  if (auto s = tamolu::setup_database(app, *list); !s)
    return fail("error encountered during setup hook: " + s.error_text());
  app.panic_hook_installed = true;

  Host host(app, shell);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (auto depth = tamolu::check_json_depth(line); !depth) {
      write_line(err_line(nullptr, depth.error_text()));
      continue;
    }
    Json request = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded()) {
      write_line(err_line(nullptr, "the line is not valid JSON"));
      continue;
    }
    Json answer;
    try {
      answer = host.handle(request);
    } catch (const std::exception& e) {
      Json id = request.is_object() && request.contains("id") ? request["id"] : Json(nullptr);
      answer = err_line(id, e.what());
    }
    write_line(answer);
  }
  return 0;
}
