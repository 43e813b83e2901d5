#include "shell/plugins/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/application.h"
#include "shell/plugins.h"
#include "shell/plugins/autostart.h"
#include "shell/plugins/install.h"

namespace tamolu::shell::plugins {

Result<std::vector<std::string>> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return make_error("cannot read the program's arguments");
  std::stringstream buf;
  buf << in.rdbuf();
  std::string all = buf.str();
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (args.empty()) return make_error("cannot read the program's arguments");
  return args;
}

namespace {

// Nothing of this run may reach the next one: the instance socket above
// all, which the new start must find free. Descriptors opened by libraries
// are close-on-exec as a rule; this makes sure of every one.
void close_on_exec_all() {
  std::error_code ec;
  std::vector<int> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = std::atoi(entry.path().filename().c_str());
    if (fd > 2) fds.push_back(fd);
  }
  for (int fd : fds) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

void install_process_plugin() {
  shell::install_process_plugin();  // exit
  register_plugin_command("plugin:process|restart", [](Application&, const commands::Json&,
                                                       commands::Reply reply) {
    auto args = own_arguments();
    if (!args) return reply(args.error());
    auto program = own_program_path();
    if (!program) return reply(program.error());
    std::vector<char*> argv;
    for (auto& a : *args) argv.push_back(a.data());
    argv.push_back(nullptr);
    close_on_exec_all();
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program->c_str(), argv.data());
    // Only reached when the program could not be started again: this one
    // goes on running, and says why.
    reply(make_error(std::string("failed to restart the program: ") + std::strerror(errno)));
  });
}

}  // namespace tamolu::shell::plugins
