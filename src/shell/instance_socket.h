// Single-instance signalling over a Unix stream socket in a private folder
// of the user's runtime directory. A client sends one request line ("show"
// or "quit"), closes its sending side and waits for the answer "ok"; a
// client that sends nothing (connects and closes) asks for "show".
//
// The probe binds the socket itself, so the first instance holds its
// listening socket from the very start (connections made while it is still
// setting up wait in the backlog): there is no moment between probe and
// server in which a second start would find nobody and start as well. An
// entry left in the socket's place (a dead instance's socket, or a file
// that is no socket at all) is removed only after a connect to it has
// failed, under a lock file, so two starts never remove each other's live
// socket.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "base/result.h"

namespace tamolu::shell {

// $XDG_RUNTIME_DIR (else the user's cache folder) joined with the
// identifier; created with mode 0700. Refused, with the reason, when it
// cannot be created or is not a folder of this user.
Result<std::filesystem::path> instance_socket_dir();

enum class InstanceRequest {
  kShow,  // bring the main window to the front
  kQuit,  // end the running instance, as the tray's Quit does
};

// How long a start waits for the probe lock, and then for the running
// instance to accept and answer. An instance that is frozen (stopped, or
// its backlog full) never answers; the start gives up after this.
inline constexpr std::chrono::milliseconds kInstanceAnswerTimeout{5000};

struct InstanceProbe {
  enum class Kind {
    kFirst,         // we hold the listening socket: go on as the running instance
    kSignalled,     // another instance answered and has been signalled
    kUnreached,     // the name is taken but nobody could be reached
    kUnresponsive,  // an instance holds the name (or the probe lock) but does not answer
    kNoInstance,    // a quit request found no running instance; nothing was bound
  };
  Kind kind = Kind::kUnreached;
  int listen_fd = -1;  // kFirst only; owned by the caller
  std::string detail;  // why the name could not be used (kUnreached)
};

// Probes the socket "instance" inside `dir` (which must exist, mode 0700).
// With kShow, a start that finds nobody becomes the instance (kFirst); with
// kQuit it never does: it answers kNoInstance instead. Each wait (the probe
// lock, the connect, the answer) ends after `timeout` with kUnresponsive.
InstanceProbe probe_instance(const std::filesystem::path& dir,
                             InstanceRequest request = InstanceRequest::kShow,
                             std::chrono::milliseconds timeout = kInstanceAnswerTimeout);

// Accepts connections on `listen_fd` for ever, one at a time. Each client
// running as the same user is answered "ok" and then makes a call of
// `on_signal` with its request (a quit only when its client was still
// there to hear the answer); clients of other users are closed
// unanswered. A client that sends neither a request nor its end within a
// short while counts as "show", so no client can hold the server. A failed
// accept also calls `on_signal` (with kShow), paced so that a persistent
// failure cannot spin.
[[noreturn]] void serve_instance(int listen_fd,
                                 const std::function<void(InstanceRequest)>& on_signal);

}  // namespace tamolu::shell
