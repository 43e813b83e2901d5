// Self-update from a release feed: "latest.json" at the configured
// endpoint, of the form
//   {"version", "notes", "pub_date", "platforms": {"linux-x86_64": {"url", "signature"}}}
// A release is offered when its version is newer than the running one. Its
// package (the new program file) is downloaded over libcurl with TLS
// verification on and its minisign signature checked with the configured
// public key before anything is written; the install then replaces the
// program file atomically (written beside, synced, renamed over).
//
// Every call blocks on the network or the disk: run it on a worker thread,
// holding no lock. One check or download runs at a time in the process: a
// second one while another runs is answered an error at once, so checks
// that a slow server holds up cannot pile up.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/config.h"
#include "base/result.h"
#include "commands/router.h"

namespace tamolu::shell::plugins {

struct UpdaterOptions {
  std::string endpoint = config::kUpdaterEndpoint;  // empty: no update is ever found
  std::string public_key = config::kUpdaterPubkey;  // base64 of the minisign key file
  std::string current_version = config::kVersion;
  std::string target;                               // empty: this machine's ("linux-x86_64")
  std::filesystem::path program;                    // empty: the running program's file
  std::chrono::seconds connect_timeout{30};
  // A stalled transfer ends when fewer than 1 byte/s arrive for this long.
  std::chrono::seconds stall_timeout{60};
  // The whole feed (connect, headers and body) arrives within this or the
  // check fails: it is a small file, and a server that drips it would
  // otherwise keep the check going for days.
  std::chrono::milliseconds feed_timeout{30000};
  // The package is refused when less than this many bytes per second arrive
  // over a whole window of min_rate_window; a slow but real link passes
  // (1 KiB/s is a few kilobits), a dripping server does not. This guard
  // holds the stall guard within it.
  long min_package_rate = 1024;
  std::chrono::seconds min_rate_window{60};
  // Where the package is stored while it downloads; empty: the data folder.
  std::filesystem::path download_dir;
  // The program file is tens of MiB; a package past this bound is refused
  // as soon as it gets there.
  size_t max_package_bytes = size_t{512} << 20;
};

struct Release {
  std::string version;
  std::string notes;
  std::optional<std::string> date;  // pub_date as the feed gives it
  std::string url;
  std::string signature;  // base64 of the .minisig file
};

// A downloaded package whose signature has verified: a file of its own,
// unlinked from its folder once created, so only this open descriptor
// reaches it and nothing is left behind. Read it with pread (no shared
// offset), from any thread.
class PackageFile {
 public:
  explicit PackageFile(int fd) : fd_(fd) {}
  ~PackageFile();
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  int fd() const { return fd_; }
  uint64_t size() const { return size_; }

 private:
  friend Result<std::shared_ptr<const PackageFile>> download_update(const UpdaterOptions&,
                                                                    const Release&);
  int fd_;
  uint64_t size_ = 0;
};

// "linux-" + the machine's architecture.
std::string default_update_target();

// The feed's release for `target` when it is newer than `current_version`;
// nothing when it is not newer. A newer release without a package for the
// target is an error.
Result<std::optional<Release>> parse_release_feed(const std::string& body, const std::string& target,
                                                  const std::string& current_version);

// Whether the build names an update source: the feed and the key its
// packages are checked with. Without both no update can ever be installed.
bool updates_set_up(const UpdaterOptions& options);

// Fetches and reads the feed; nothing when the endpoint is empty, when the
// feed answers 204, or when the release is not newer. Fails when the feed
// has not arrived within options.feed_timeout.
Result<std::optional<Release>> check_for_update(const UpdaterOptions& options);

// The package, streamed to a file in options.download_dir and answered
// only once its signature has verified over that file. A body past
// options.max_package_bytes, or one arriving slower than
// options.min_package_rate over options.min_rate_window, ends the transfer
// with an error.
Result<std::shared_ptr<const PackageFile>> download_update(const UpdaterOptions& options,
                                                           const Release& release);

// Replaces `program` with `package`, keeping its permission bits. Refused
// with a clear text, before anything is written, when the package is not
// an executable for this machine (an ELF program of this architecture,
// class and byte order, whole) or the file's folder is not writable; the
// old file stays as it was on every failure.
Status install_update(const std::filesystem::path& program, const PackageFile& package);
Status install_update(const std::filesystem::path& program, const std::string& package);

// The program file the options name (their own, else the running one's).
Result<std::filesystem::path> update_program_path(const UpdaterOptions& options);

// The page's update record: {rid, available, currentVersion, version, date, body}.
commands::Json update_record(int64_t rid, const std::string& current_version, const Release& release);

// The answer of "plugin:updater|check": {"setUp": false} in a build
// without an update source (nothing is asked then), so that the page can
// say so instead of calling the program up to date; null when the feed
// offers nothing newer; else the update record, whose handle the download
// and install commands take.
Result<commands::Json> check_command(const UpdaterOptions& options);

void install_updater_plugin();

}  // namespace tamolu::shell::plugins
