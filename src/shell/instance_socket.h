// Single-instance signalling over a Unix stream socket in a private folder
// of the user's runtime directory. The connection itself is the signal: no
// data goes either way.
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

#include <filesystem>
#include <functional>
#include <string>

#include "base/result.h"

namespace tamolu::shell {

// $XDG_RUNTIME_DIR (else the user's cache folder) joined with the
// identifier; created with mode 0700. Refused, with the reason, when it
// cannot be created or is not a folder of this user.
Result<std::filesystem::path> instance_socket_dir();

struct InstanceProbe {
  enum class Kind {
    kFirst,      // we hold the listening socket: go on as the running instance
    kSignalled,  // another instance answered and has been signalled
    kUnreached,  // the name is taken but nobody could be reached
  };
  Kind kind = Kind::kUnreached;
  int listen_fd = -1;  // kFirst only; owned by the caller
  std::string detail;  // why the name could not be used (kUnreached)
};

// Probes the socket "instance" inside `dir` (which must exist, mode 0700).
InstanceProbe probe_instance(const std::filesystem::path& dir);

// Accepts connections on `listen_fd` for ever, one at a time. Each client
// running as the same user makes a call of `on_signal`; clients of other
// users are closed unanswered. A failed accept also calls `on_signal`,
// paced so that a persistent failure cannot spin.
[[noreturn]] void serve_instance(int listen_fd, const std::function<void()>& on_signal);

}  // namespace tamolu::shell
