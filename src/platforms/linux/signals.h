// Per-thread signal set-up for the sensor threads.
#pragma once

#include <csignal>
#include <pthread.h>

namespace tamolu::platform {

// A write to a display or bus whose server has gone raises SIGPIPE, which
// would end the whole process. Blocked on the calling thread, the write
// fails with EPIPE instead and the connection is reported broken.
inline void block_sigpipe_on_this_thread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace tamolu::platform
