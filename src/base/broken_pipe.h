// How the program treats a write to a peer that has gone.
#pragma once

#include <csignal>

namespace tamolu {

// A write to a socket, pipe, display or bus whose other end has closed then
// fails with EPIPE and the writer reports the broken connection, instead of
// SIGPIPE ending the whole process, tracker and all. Called once at the
// start of each program, before any thread exists. Processes started later
// through GLib get the default action back.
inline void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace tamolu
