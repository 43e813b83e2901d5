#include "shell/plugins/updater.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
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

// One GET of `url` with the updater's transfer settings, its body handed to
// `sink`; answers the status.
Result<long> fetch(const UpdaterOptions& options, const std::string& url, const char* accept,
                   http::BodySink& sink) {
  http::Handle curl = http::new_handle();
  if (!curl) return make_error("could not create an HTTP client");
  CURL* c = curl.get();
  char error_text[CURL_ERROR_SIZE] = {0};
  http::HeaderList headers(
      curl_slist_append(nullptr, (std::string("Accept: ") + accept).c_str()));
  std::string agent = std::string(config::kProductName) + "/" + options.current_version;
  http::apply_safe_defaults(c, url.c_str(), error_text,
                            static_cast<long>(options.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  http::set_body_sink(c, sink);
  CURLcode code = curl_easy_perform(c);
  if (http::body_too_large(sink, code)) return make_error(http::body_too_large_text(url, sink.limit));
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
  TRY_ASSIGN(fetched.status, fetch(options, url, "application/json", sink));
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

Result<std::optional<Release>> check_for_update(const UpdaterOptions& options) {
  if (options.endpoint.empty()) return std::optional<Release>();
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
  auto status = fetch(options, release.url, "application/octet-stream", sink);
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
  return replace_program(program, [&](int fd) { return write_all(fd, package); });
}

Status install_update(const fs::path& program, const PackageFile& package) {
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
