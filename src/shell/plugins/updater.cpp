#include "shell/plugins/updater.h"

#include <curl/curl.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "base/http_transfer.h"
#include "base/json_depth.h"
#include "base/paths.h"
#include "shell/plugins/autostart.h"
#include "shell/plugins/minisign.h"
#include "shell/plugins/semver.h"

namespace tamolu::shell::plugins {

namespace fs = std::filesystem;
using commands::Json;

namespace {

// The feed is a small JSON text; anything far larger is not a feed.
constexpr size_t kMaxFeedBytes = 1 << 20;

struct Fetched {
  long status = 0;
  std::string body;
};

// How long a transfer may take: the feed a whole time, the package a rate.
struct TransferBound {
  std::chrono::milliseconds total{0};  // 0: no overall limit
  long min_rate = 1;                   // bytes per second...
  std::chrono::seconds window{60};     // ...over this long
};

// Held by the one check or download that runs. Never destroyed, so a
// detached worker still running while the process ends finds it intact.
std::atomic<bool>& transfer_running() {
  static auto* running = new std::atomic<bool>(false);
  return *running;
}

class OneTransfer {
 public:
  OneTransfer() : held_(!transfer_running().exchange(true)) {}
  ~OneTransfer() {
    if (held_) transfer_running().store(false);
  }
  OneTransfer(const OneTransfer&) = delete;
  OneTransfer& operator=(const OneTransfer&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

constexpr const char* kBusyText = "an update check or download is already running";

std::string seconds_text(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

// One GET of `url` with the updater's transfer settings, its body handed to
// `sink`; answers the status.
Result<long> fetch(const UpdaterOptions& options, const std::string& url, const char* accept,
                   http::BodySink& sink, const TransferBound& bound) {
  http::Handle curl = http::new_handle();
  if (!curl) return make_error("could not create an HTTP client");
  CURL* c = curl.get();
  char error_text[CURL_ERROR_SIZE] = {0};
  http::HeaderList headers(
      curl_slist_append(nullptr, (std::string("Accept: ") + accept).c_str()));
  std::string agent = std::string(config::kProductName) + "/" + options.current_version;
  http::apply_safe_defaults(c, url.c_str(), error_text,
                            static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, std::max(bound.min_rate, 1L));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(static_cast<long>(bound.window.count()), 1L));
  if (bound.total.count() > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(bound.total.count()));
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  http::set_body_sink(c, sink);
  auto started = std::chrono::steady_clock::now();
  CURLcode code = curl_easy_perform(c);
  if (http::body_too_large(sink, code)) return make_error(http::body_too_large_text(url, sink.limit));
  if (code == CURLE_OPERATION_TIMEDOUT) {
    // curl gives the one code for both bounds. The rate's bound cannot
    // end a transfer before its window has passed; past that the clock
    // tells which one it was.
    auto took = std::chrono::steady_clock::now() - started;
    if (bound.total.count() > 0 && (bound.total < bound.window || took >= bound.total))
      return make_error("the answer from " + url + " did not arrive within " + seconds_text(bound.total));
    return make_error("the answer from " + url + " arrived slower than " + std::to_string(bound.min_rate) +
                      " bytes/s for " + std::to_string(bound.window.count()) + " s");
  }
  if (code != CURLE_OK)
    return make_error("request to " + url + " failed: " +
                      (error_text[0] ? std::string(error_text) : curl_easy_strerror(code)));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

Result<Fetched> fetch_text(const UpdaterOptions& options, const std::string& url, size_t limit) {
  Fetched fetched;
  http::BodySink sink{limit, [&fetched](const char* data, size_t size) {
                        fetched.body.append(data, size);
                        return true;
                      }};
  TransferBound bound;
  bound.total = options.feed_timeout;
  bound.window = options.stall_timeout;
  TRY_ASSIGN(fetched.status, fetch(options, url, "application/json", sink, bound));
  return fetched;
}

std::string text_member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Status write_all(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

std::string default_update_target() {
  utsname u{};
  std::string arch = ::uname(&u) == 0 ? u.machine : "unknown";
  if (arch == "amd64") arch = "x86_64";
  if (arch == "arm64") arch = "aarch64";
  return "linux-" + arch;
}

Result<std::optional<Release>> parse_release_feed(const std::string& body, const std::string& target,
                                                  const std::string& current_version) {
  TRY(check_json_depth(body));
  Json feed = Json::parse(body, nullptr, false);
  if (feed.is_discarded() || !feed.is_object()) return make_error("the release feed is not a JSON object");
  auto version_it = feed.find("version");
  if (version_it == feed.end() || !version_it->is_string())
    return make_error("the release feed has no version");
  std::string version = version_it->get<std::string>();
  auto offered = parse_semver(version);
  if (!offered) return make_error("the release feed's version is not a semantic version: " + version);
  auto current = parse_semver(current_version);
  if (!current) return make_error("the installed version is not a semantic version: " + current_version);
  if (compare_semver(*offered, *current) <= 0) return std::optional<Release>();

  auto platforms = feed.find("platforms");
  if (platforms == feed.end() || !platforms->is_object())
    return make_error("the release feed has no platforms");
  auto entry = platforms->find(target);
  if (entry == platforms->end() || !entry->is_object())
    return make_error("the release feed has no package for " + target);
  Release release;
  release.version = version;
  release.notes = text_member(feed, "notes");
  if (auto date = feed.find("pub_date"); date != feed.end() && date->is_string())
    release.date = date->get<std::string>();
  release.url = text_member(*entry, "url");
  release.signature = text_member(*entry, "signature");
  if (release.url.empty()) return make_error("the release feed's package for " + target + " has no url");
  if (release.signature.empty())
    return make_error("the release feed's package for " + target + " has no signature");
  return std::optional<Release>(std::move(release));
}

bool updates_set_up(const UpdaterOptions& options) {
  return !options.endpoint.empty() && !options.public_key.empty();
}

Result<std::optional<Release>> check_for_update(const UpdaterOptions& options) {
  if (options.endpoint.empty()) return std::optional<Release>();
  OneTransfer one;
  if (!one.held()) return make_error(kBusyText);
  TRY_ASSIGN(Fetched fetched, fetch_text(options, options.endpoint, kMaxFeedBytes));
  if (fetched.status == 204) return std::optional<Release>();
  if (fetched.status < 200 || fetched.status > 299)
    return make_error("the release feed answered status " + std::to_string(fetched.status));
  std::string target = options.target.empty() ? default_update_target() : options.target;
  return parse_release_feed(fetched.body, target, options.current_version);
}

PackageFile::~PackageFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::shared_ptr<const PackageFile>> download_update(const UpdaterOptions& options,
                                                           const Release& release) {
  if (options.public_key.empty())
    return make_error("no update-signing key is configured: the package cannot be checked");
  OneTransfer one;
  if (!one.held()) return make_error(kBusyText);
  fs::path dir = options.download_dir;
  if (dir.empty()) {
    TRY_ASSIGN(dir, app_data_dir());
  }
  TRY(create_private_dirs(dir));
  // The package goes to a file that is unlinked as soon as it exists: only
  // the open descriptor reaches it, and nothing is left behind by a failed
  // or interrupted download.
  std::string tmpl = (dir / ".update-download-XXXXXX").string();
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0)
    return make_error("cannot store the update in " + dir.string() + ": " + std::strerror(errno));
  ::unlink(tmpl.c_str());
  auto file = std::make_shared<PackageFile>(fd);
  std::string write_error;
  http::BodySink sink{options.max_package_bytes, [&](const char* data, size_t size) {
                        Status s = write_all(fd, std::string_view(data, size));
                        if (!s) write_error = s.error_text();
                        return s.ok();
                      }};
  TransferBound bound;
  bound.min_rate = options.min_package_rate;
  bound.window = options.min_rate_window;
  auto status = fetch(options, release.url, "application/octet-stream", sink, bound);
  if (!write_error.empty())
    return make_error("cannot store the update in " + dir.string() + ": " + write_error);
  if (!status) return status.error();
  if (*status < 200 || *status > 299)
    return make_error("the package download answered status " + std::to_string(*status));
  file->size_ = sink.received;
  TRY(verify_package_file(fd, file->size_, release.signature, options.public_key));
  return std::shared_ptr<const PackageFile>(std::move(file));
}

namespace {

// The ELF identity of a program this build can run: its own architecture,
// 64-bit, its own byte order. A signature says nothing about the machine a
// package was built for; a package for another one would leave a program
// that never starts again.
#if defined(__x86_64__)
constexpr uint16_t kElfMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kElfMachine = EM_AARCH64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint16_t kElfMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kElfMachine = EM_PPC64;
#else
constexpr uint16_t kElfMachine = EM_NONE;  // no package is taken
#endif
constexpr bool kElf64 = sizeof(void*) == 8;
constexpr unsigned char kElfData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Reads exactly `n` bytes at `offset` of the package into `out`.
using ReadAt = std::function<bool(uint64_t offset, size_t n, void* out)>;

// Refuses a package that is not an executable for this machine: not ELF,
// another class, byte order or architecture, not a program (an object file,
// a core dump), or cut short (its header, program headers or loaded
// segments reach past its end).
Status check_program_for_this_machine(const ReadAt& read, uint64_t size) {
  auto refused = [](const std::string& why) {
    return make_error("the update package is not a program for this machine: " + why);
  };
  if (size < EI_NIDENT) return refused("it is not an ELF file");
  unsigned char ident[EI_NIDENT];
  if (!read(0, sizeof ident, ident)) return refused("it cannot be read");
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return refused("it is not an ELF file");
  if (ident[EI_CLASS] != ELFCLASS64 || !kElf64)
    return refused(ident[EI_CLASS] == ELFCLASS32 ? "it is a 32-bit program" : "its ELF class is not this machine's");
  if (ident[EI_DATA] != kElfData) return refused("its byte order is not this machine's");
  if (ident[EI_VERSION] != EV_CURRENT) return refused("its ELF version is unknown");
  Elf64_Ehdr header;
  if (size < sizeof header || !read(0, sizeof header, &header)) return refused("it is cut short");
  if (header.e_machine != kElfMachine || kElfMachine == EM_NONE)
    return refused("it is built for another architecture (ELF machine " + std::to_string(header.e_machine) + ")");
  if (header.e_type != ET_EXEC && header.e_type != ET_DYN) return refused("it is no executable");
  if (header.e_entry == 0) return refused("it has no entry point");
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
    return refused("its program headers are malformed");
  uint64_t table_end = 0;
  if (__builtin_add_overflow(header.e_phoff, uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), &table_end) ||
      table_end > size)
    return refused("it is cut short");
  bool loads = false;
  for (uint16_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr ph;
    if (!read(header.e_phoff + uint64_t{i} * sizeof ph, sizeof ph, &ph)) return refused("it cannot be read");
    if (ph.p_type != PT_LOAD) continue;
    loads = true;
    uint64_t end = 0;
    if (__builtin_add_overflow(ph.p_offset, ph.p_filesz, &end) || end > size) return refused("it is cut short");
  }
  if (!loads) return refused("it has nothing to load");
  return {};
}

// Writes the new program file beside `program` with `fill`, then renames it
// over the old one; the old file stays as it was on every failure.
Status replace_program(const fs::path& program, const std::function<Status(int fd)>& fill) {
  auto refused = [&](const std::string& why) {
    return make_error("cannot replace the program file " + program.string() + ": " + why);
  };
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) return refused(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return refused("it is not a regular file");
  fs::path dir = program.parent_path();
  if (::access(dir.c_str(), W_OK) != 0)
    return refused("its folder " + dir.string() + " is not writable (" + std::strerror(errno) + ")");

  std::string tmpl = (dir / ("." + program.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return refused(std::strerror(errno));
  auto abandon = [&](const std::string& why) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return refused(why);
  };
  if (Status s = fill(fd); !s) return abandon(s.error_text());
  if (::fchmod(fd, st.st_mode & 07777) != 0) return abandon(std::strerror(errno));
  if (::fsync(fd) != 0) return abandon(std::strerror(errno));
  if (::close(fd) != 0) {
    ::unlink(tmpl.c_str());
    return refused(std::strerror(errno));
  }
  if (::rename(tmpl.c_str(), program.c_str()) != 0) {
    int e = errno;
    ::unlink(tmpl.c_str());
    return refused(std::strerror(e));
  }
  // The rename itself reaches the disk with the folder's entry.
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace

Status install_update(const fs::path& program, const std::string& package) {
  TRY(check_program_for_this_machine(
      [&](uint64_t offset, size_t n, void* out) {
        if (offset > package.size() || n > package.size() - offset) return false;
        std::memcpy(out, package.data() + offset, n);
        return true;
      },
      package.size()));
  return replace_program(program, [&](int fd) { return write_all(fd, package); });
}

Status install_update(const fs::path& program, const PackageFile& package) {
  TRY(check_program_for_this_machine(
      [&](uint64_t offset, size_t n, void* out) {
        if (offset > package.size() || n > package.size() - offset) return false;
        size_t done = 0;
        while (done < n) {
          ssize_t got = ::pread(package.fd(), static_cast<char*>(out) + done, n - done,
                                static_cast<off_t>(offset + done));
          if (got < 0 && errno == EINTR) continue;
          if (got <= 0) return false;
          done += static_cast<size_t>(got);
        }
        return true;
      },
      package.size()));
  return replace_program(program, [&](int fd) -> Status {
    return read_in_pieces(package.fd(), package.size(), 1 << 20, "",
                          [&](std::string_view piece) { return write_all(fd, piece); });
  });
}

Result<fs::path> update_program_path(const UpdaterOptions& options) {
  if (!options.program.empty()) return options.program;
  return own_program_path();
}

Json update_record(int64_t rid, const std::string& current_version, const Release& release) {
  return Json{{"rid", rid},
              {"available", true},
              {"currentVersion", current_version},
              {"version", release.version},
              {"date", release.date ? Json(*release.date) : Json(nullptr)},
              {"body", release.notes}};
}

}  // namespace tamolu::shell::plugins
