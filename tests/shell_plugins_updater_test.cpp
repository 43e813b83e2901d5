// The updater against a release feed on 127.0.0.1, with a signing key made
// by the test: the feed is read and compared with the installed version,
// and a package is installed only when its minisign signature verifies with
// the configured key; otherwise the program file stays as it was.
#include <elf.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>

#include "shell/plugins/minisign.h"
#include "shell/plugins/updater.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace tamolu::shell::plugins {
namespace {

namespace fs = std::filesystem;
using commands::Json;
using Server = testing::HttpTestServer;

std::string b64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::string bytes(const unsigned char* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// A signing key in minisign's formats, as release tooling would write them.
struct SigningKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string key_id;

  SigningKey() {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
    unsigned char id[8];
    randombytes_buf(id, sizeof id);
    key_id = bytes(id, sizeof id);
  }

  // base64 of the whole public key file: the configured key.
  std::string public_key() const {
    std::string file = "untrusted comment: minisign public key\n" + b64("Ed" + key_id + bytes(pk, sizeof pk)) + "\n";
    return b64(file);
  }

  std::string sign_raw(const std::string& message) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), sk);
    return bytes(sig, sizeof sig);
  }

  // base64 of the .minisig file for `data`; prehashed signs its BLAKE2b-512.
  std::string signature(const std::string& data, bool prehashed = false,
                        const std::string& trusted = "timestamp:1760000000\tfile:tamolu") const {
    std::string message = data;
    if (prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()),
                         data.size(), nullptr, 0);
      message = bytes(digest, sizeof digest);
    }
    std::string sig = sign_raw(message);
    std::string global = sign_raw(sig + trusted);
    std::string file = "untrusted comment: signature from minisign secret key\n" +
                       b64(std::string(prehashed ? "ED" : "Ed") + key_id + sig) + "\n" +
                       "trusted comment: " + trusted + "\n" + b64(global) + "\n";
    return b64(file);
  }
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ELF machine of the running test program: the build's own.
uint16_t own_elf_machine() {
  Elf64_Ehdr header{};
  std::ifstream in("/proc/self/exe", std::ios::binary);
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  return header.e_machine;
}

struct ElfShape {
  uint16_t machine = own_elf_machine();
  unsigned char elf_class = ELFCLASS64;
  unsigned char data = ELFDATA2LSB;
  uint16_t type = ET_DYN;
};

// A small ELF program: its header, one program header loading the whole
// file, then `payload`.
std::string elf_program(const std::string& payload, ElfShape shape = {}) {
  Elf64_Ehdr h{};
  std::memcpy(h.e_ident, ELFMAG, SELFMAG);
  h.e_ident[EI_CLASS] = shape.elf_class;
  h.e_ident[EI_DATA] = shape.data;
  h.e_ident[EI_VERSION] = EV_CURRENT;
  h.e_type = shape.type;
  h.e_machine = shape.machine;
  h.e_version = EV_CURRENT;
  h.e_entry = 0x1000;
  h.e_phoff = sizeof h;
  h.e_ehsize = sizeof h;
  h.e_phentsize = sizeof(Elf64_Phdr);
  h.e_phnum = 1;
  Elf64_Phdr ph{};
  ph.p_type = PT_LOAD;
  ph.p_flags = PF_R | PF_X;
  ph.p_filesz = ph.p_memsz = sizeof h + sizeof ph + payload.size();
  ph.p_align = 0x1000;
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) +
         std::string(reinterpret_cast<const char*>(&ph), sizeof ph) + payload;
}

Json feed(const std::string& version, const std::string& url, const std::string& signature,
          const std::string& target = "linux-x86_64") {
  return Json{{"version", version},
              {"notes", "Faster reports"},
              {"pub_date", "2026-12-01T10:00:00Z"},
              {"platforms", Json{{target, Json{{"url", url}, {"signature", signature}}}}}};
}

class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    program = dir.path() / "bin" / "tamolu";
    fs::create_directories(program.parent_path());
    std::ofstream(program, std::ios::binary) << old_program;
    fs::permissions(program, fs::perms(0755));
  }

  UpdaterOptions options() const {
    UpdaterOptions o;
    o.endpoint = server.base_url() + "latest.json";
    o.public_key = key.public_key();
    o.current_version = "0.17.26";
    o.target = "linux-x86_64";
    o.program = program;
    o.connect_timeout = std::chrono::seconds(5);
    o.stall_timeout = std::chrono::seconds(10);
    o.download_dir = downloads;
    return o;
  }

  // Serves `feed_body` at /latest.json and `package` at /package.
  void serve(Json feed_body, std::string package, int feed_status = 200) {
    server.set_handler([feed_body, package, feed_status](const Server::Request& r) {
      if (r.path == "/latest.json") return Server::Response{feed_status, feed_body.is_null() ? "" : feed_body.dump()};
      if (r.path == "/package") return Server::Response{200, package};
      return Server::Response{404, "not found"};
    });
  }

  std::string package_url() const { return server.base_url() + "package"; }

  // check, download and install in a row, as download_and_install does.
  Status update_once() {
    auto release = check_for_update(options());
    if (!release) return release.error();
    if (!*release) return make_error("no update found");
    auto package = download_update(options(), **release);
    if (!package) return package.error();
    return install_update(program, **package);
  }

  testing::TempDir dir;
  SigningKey key;
  Server server{[](const Server::Request&) { return Server::Response{404, ""}; }};
  fs::path program;
  fs::path downloads = dir.path() / "data";
  const std::string old_program = elf_program(std::string("old program\0\x01", 13));
  const std::string new_program = elf_program(std::string("new program\0\x02 with more", 23));
};

TEST_F(Updater, NoEndpointMeansNoUpdateAndNoRequest) {
  UpdaterOptions o = options();
  o.endpoint.clear();
  auto release = check_for_update(o);
  ASSERT_TRUE(release.ok());
  EXPECT_FALSE(*release);
  EXPECT_EQ(server.request_count(), 0u);
}

// Without a feed or without the key its packages are checked with, the
// build has no update source: the page's check asks nothing and is told so,
// where a source that offers nothing newer answers null.
TEST_F(Updater, TheCheckSaysWhenTheBuildHasNoUpdateSource) {
  serve(feed("0.17.26", package_url(), key.signature(new_program)), new_program);
  const Json not_set_up{{"setUp", false}};
  const struct {
    const char* what;
    bool endpoint, key;
    Json answer;
  } cases[] = {
      {"no feed", false, true, not_set_up},
      {"no key", true, false, not_set_up},
      {"neither", false, false, not_set_up},
      {"both, nothing newer", true, true, Json(nullptr)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdaterOptions o = options();
    if (!c.endpoint) o.endpoint.clear();
    if (!c.key) o.public_key.clear();
    EXPECT_EQ(updates_set_up(o), c.endpoint && c.key);
    auto answer = check_command(o);
    ASSERT_TRUE(answer.ok()) << answer.error_text();
    EXPECT_EQ(*answer, c.answer);
  }
  EXPECT_EQ(server.request_count(), 1u);  // only the build with a source asked
}

TEST_F(Updater, OnlyANewerReleaseIsOffered) {
  struct Case {
    std::string version;
    bool offered;
  };
  for (const Case& c : std::vector<Case>{{"0.17.26", false}, {"0.17.25", false}, {"0.17.26-rc.1", false},
                                         {"0.17.27", true}, {"v1.0.0", true}}) {
    serve(feed(c.version, package_url(), key.signature(new_program)), new_program);
    auto release = check_for_update(options());
    ASSERT_TRUE(release.ok()) << c.version << ": " << release.error_text();
    ASSERT_EQ(release->has_value(), c.offered) << c.version;
    if (!c.offered) continue;
    const Release& r = **release;
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.notes, "Faster reports");
    EXPECT_EQ(r.date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(r.url, package_url());
    Json record = update_record(7, "0.17.26", r);
    EXPECT_EQ(record.dump(), Json({{"rid", 7}, {"available", true}, {"currentVersion", "0.17.26"},
                                   {"version", c.version}, {"date", "2026-12-01T10:00:00Z"},
                                   {"body", "Faster reports"}}).dump());
  }
  auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/latest.json");
}

TEST_F(Updater, FeedAnswersThatAreNoUpdateOrAnError) {
  serve(Json(nullptr), "", 204);
  auto none = check_for_update(options());
  ASSERT_TRUE(none.ok()) << none.error_text();
  EXPECT_FALSE(*none);

  struct Case {
    int status;
    std::string body;
  };
  const std::vector<Case> failing = {
      {500, feed("0.18.0", package_url(), "x").dump()},
      {404, ""},
      {200, "not json"},
      {200, "[]"},
      {200, Json{{"version", "next"}}.dump()},
      {200, feed("0.18.0", package_url(), "x", "windows-x86_64").dump()},  // no linux package
      {200, feed("0.18.0", "", "x").dump()},
      {200, feed("0.18.0", package_url(), "").dump()},
  };
  for (const auto& c : failing) {
    server.set_handler([c](const Server::Request&) { return Server::Response{c.status, c.body}; });
    auto release = check_for_update(options());
    EXPECT_FALSE(release.ok()) << c.status << " " << c.body;
  }
}

TEST_F(Updater, AGoodSignatureInstallsThePackage) {
  for (bool prehashed : {false, true}) {
    std::ofstream(program, std::ios::binary | std::ios::trunc) << old_program;
    serve(feed("0.18.0", package_url(), key.signature(new_program, prehashed)), new_program);
    Status s = update_once();
    ASSERT_TRUE(s.ok()) << (prehashed ? "ED: " : "Ed: ") << s.error_text();
    EXPECT_EQ(read_file(program), new_program);
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all, fs::perms(0755));
    // Nothing is left beside the program file.
    size_t files = 0;
    for (auto it = fs::directory_iterator(program.parent_path()); it != fs::directory_iterator(); ++it) ++files;
    EXPECT_EQ(files, 1u);
  }
}

TEST_F(Updater, ARefusedPackageReplacesNothing) {
  SigningKey other;
  std::string good = key.signature(new_program);
  struct Case {
    const char* what;
    std::string served;     // the package the server gives
    std::string signature;  // the feed's signature
    std::string public_key;  // the configured key
  };
  std::string tampered = new_program;
  tampered[5] ^= 0x20;
  const std::vector<Case> cases = {
      {"tampered package", tampered, good, key.public_key()},
      {"tampered package, prehashed", tampered, key.signature(new_program, true), key.public_key()},
      {"signed by another key", new_program, other.signature(new_program), key.public_key()},
      {"checked with another key", new_program, good, other.public_key()},
      {"no key configured", new_program, good, ""},
      {"signature not base64", new_program, "%%%", key.public_key()},
      {"signature of something else", new_program, key.signature("other bytes"), key.public_key()},
  };
  for (const auto& c : cases) {
    serve(feed("0.18.0", package_url(), c.signature), c.served);
    UpdaterOptions o = options();
    o.public_key = c.public_key;
    auto release = check_for_update(o);
    ASSERT_TRUE(release.ok() && *release) << c.what;
    auto package = download_update(o, **release);
    EXPECT_FALSE(package.ok()) << c.what;
    EXPECT_EQ(read_file(program), old_program) << c.what;
  }
}

size_t entries_in(const fs::path& folder) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
  return n;
}

TEST_F(Updater, FeedNestingIsBoundedBeforeItIsRead) {
  auto with_extra = [&](size_t depth) {
    // The feed object itself is one level.
    return feed("0.18.0", package_url(), "sig").dump().insert(1, "\"x\":" + std::string(depth, '[') +
                                                                  std::string(depth, ']') + ",");
  };
  auto at_bound = parse_release_feed(with_extra(63), "linux-x86_64", "0.17.26");
  ASSERT_TRUE(at_bound.ok()) << at_bound.error_text();
  EXPECT_TRUE(at_bound->has_value());
  for (size_t depth : {64, 100000}) {
    auto past = parse_release_feed(with_extra(depth), "linux-x86_64", "0.17.26");
    ASSERT_FALSE(past.ok()) << depth;
    EXPECT_EQ(past.error_text(), "the JSON text nests deeper than 64 levels");
  }
}

TEST_F(Updater, ThePackageIsStreamedToAFileUpToItsBound) {
  constexpr size_t kBound = 1 << 20;
  std::string at_bound = new_program + std::string(kBound - new_program.size(), 'p');
  struct Case {
    const char* what;
    std::string body;       // the package the server gives
    uint64_t filler = 0;    // and this many bytes after it
    bool close_delimited = false;
    bool accepted = false;
  };
  const std::vector<Case> cases = {
      {"exactly the bound", at_bound, 0, false, true},
      {"exactly the bound, ended by the connection", at_bound, 0, true, true},
      {"one byte past it", at_bound + "p"},
      {"one byte past it, ended by the connection", at_bound + "p", 0, true},
      // Far larger than any package: announced, or sent until someone stops.
      {"16 GiB announced", at_bound, uint64_t{16} << 30},
      {"16 GiB streamed", at_bound, uint64_t{16} << 30, true},
  };
  for (const auto& c : cases) {
    std::ofstream(program, std::ios::binary | std::ios::trunc) << old_program;
    std::string signature = key.signature(at_bound, true);
    server.set_handler([&](const Server::Request& r) {
      if (r.path == "/latest.json") return Server::Response{200, feed("0.18.0", package_url(), signature).dump()};
      Server::Response answer{200, c.body};
      answer.filler_bytes = c.filler;
      answer.close_delimited = c.close_delimited;
      return answer;
    });
    UpdaterOptions o = options();
    o.max_package_bytes = kBound;
    auto release = check_for_update(o);
    ASSERT_TRUE(release.ok() && *release) << c.what;
    auto package = download_update(o, **release);
    // The download's file is never visible in the folder, kept or refused.
    EXPECT_EQ(entries_in(downloads), 0u) << c.what;
    if (c.accepted) {
      ASSERT_TRUE(package.ok()) << c.what << ": " << package.error_text();
      EXPECT_EQ((*package)->size(), kBound) << c.what;
      ASSERT_TRUE(install_update(program, **package).ok()) << c.what;
      EXPECT_EQ(read_file(program), at_bound) << c.what;
      continue;
    }
    ASSERT_FALSE(package.ok()) << c.what;
    EXPECT_EQ(package.error_text(), "the answer from " + package_url() + " is larger than 1 MiB") << c.what;
    // The transfer ended at the bound: the server could send little more
    // than what the sockets buffer.
    EXPECT_LT(server.last_bytes_sent(), uint64_t{64} << 20) << c.what;
    EXPECT_EQ(read_file(program), old_program) << c.what;
  }
  EXPECT_GE(UpdaterOptions{}.max_package_bytes, size_t{256} << 20);
}

TEST_F(Updater, ATrustedCommentChangedAfterSigningIsRefused) {
  // The package signature still verifies; the global signature no longer
  // matches the changed comment.
  {
    auto decoded = decode_minisign_signature(key.signature(new_program, false, "timestamp:1"));
    ASSERT_TRUE(decoded.ok());
    MinisignSignature s = *decoded;
    s.trusted_comment = "timestamp:2";
    auto pk = decode_minisign_public_key(key.public_key());
    ASSERT_TRUE(pk.ok());
    EXPECT_FALSE(verify_minisign(new_program, s, *pk).ok());
    s.trusted_comment = "timestamp:1";
    EXPECT_TRUE(verify_minisign(new_program, s, *pk).ok());
  }
}

// The formats above are our reading of minisign's; the tool itself is the
// judge where it is installed.
TEST_F(Updater, SignaturesMadeByTheMinisignToolVerify) {
  TAMOLU_NEED_TOOL(std::system("command -v minisign >/dev/null 2>&1") == 0, "minisign is not installed");
  fs::path work = dir.path() / "minisign";
  fs::create_directories(work);
  fs::path package = work / "tamolu";
  std::ofstream(package, std::ios::binary) << new_program;
  std::string w = work.string();
  std::string script = "cd '" + w + "' && minisign -G -W -p pk -s sk >/dev/null 2>&1 && " +
                       "minisign -S -s sk -m tamolu -x hashed.minisig >/dev/null 2>&1 && " +
                       "minisign -S -l -s sk -m tamolu -x legacy.minisig >/dev/null 2>&1";
  ASSERT_EQ(std::system(script.c_str()), 0);
  std::string public_key = b64(read_file(work / "pk"));
  for (const char* sig : {"hashed.minisig", "legacy.minisig"}) {
    std::string signature = b64(read_file(work / sig));
    Status good = verify_package_signature(new_program, signature, public_key);
    EXPECT_TRUE(good.ok()) << sig << ": " << (good ? "" : good.error_text());
    EXPECT_FALSE(verify_package_signature(new_program + "x", signature, public_key).ok()) << sig;
    EXPECT_FALSE(verify_package_signature(new_program, signature, key.public_key()).ok()) << sig;
  }
}

// A signature says nothing of the machine a package is for: a signed
// package that is no whole executable for this machine is refused before
// anything is replaced.
TEST_F(Updater, APackageThatIsNoProgramForThisMachineReplacesNothing) {
  const uint16_t other_machine = own_elf_machine() == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
  const std::string good = new_program;
  struct Case {
    const char* what;
    std::string package;
  };
  const std::vector<Case> cases = {
      {"another architecture", elf_program("payload", ElfShape{.machine = other_machine})},
      {"a 32-bit program", elf_program("payload", ElfShape{.elf_class = ELFCLASS32})},
      {"the other byte order", elf_program("payload", ElfShape{.data = ELFDATA2MSB})},
      {"an object file", elf_program("payload", ElfShape{.type = ET_REL})},
      {"a core dump", elf_program("payload", ElfShape{.type = ET_CORE})},
      {"a shell script", "#!/bin/sh\necho installed\n"},
      {"empty", ""},
      {"only the magic", "\x7f" "ELF"},
      {"the header cut short", good.substr(0, 40)},
      {"the program headers cut off", good.substr(0, sizeof(Elf64_Ehdr))},
      {"the loaded segment cut short", good.substr(0, good.size() - 5)},
  };
  for (const auto& c : cases) {
    serve(feed("0.18.0", package_url(), key.signature(c.package, true)), c.package);
    Status s = update_once();
    ASSERT_FALSE(s.ok()) << c.what;
    EXPECT_NE(s.error_text().find("the update package is not a program for this machine"), std::string::npos)
        << c.what << ": " << s.error_text();
    EXPECT_EQ(read_file(program), old_program) << c.what;
    EXPECT_EQ(entries_in(program.parent_path()), 1u) << c.what << ": nothing is left beside it";
    EXPECT_FALSE(install_update(program, c.package).ok()) << c.what;
    EXPECT_EQ(read_file(program), old_program) << c.what;
  }
  // This machine's own program goes in.
  serve(feed("0.18.0", package_url(), key.signature(good, true)), good);
  Status s = update_once();
  ASSERT_TRUE(s.ok()) << s.error_text();
  EXPECT_EQ(read_file(program), good);
}

// A server that sends a byte now and then: the feed ends at its overall
// time limit, the package at its minimum rate, each with a clear error,
// well before the whole answer could arrive.
TEST_F(Updater, DrippingDownloadsEndAtTheirBounds) {
  const std::string feed_text = feed("0.18.0", package_url(), key.signature(new_program, true)).dump();
  const std::string package = new_program + std::string(2000, 'p');
  UpdaterOptions o = options();
  o.feed_timeout = std::chrono::milliseconds(500);
  o.min_package_rate = 1024;
  o.min_rate_window = std::chrono::seconds(1);
  // Either answer, dripped whole, would take longer than 20 s.
  server.set_handler([&](const Server::Request& r) {
    Server::Response answer{200, r.path == "/latest.json" ? feed_text : package};
    answer.drip = std::chrono::milliseconds(r.path == "/latest.json" ? 100 : 10);
    return answer;
  });
  auto release = check_for_update(o);
  ASSERT_FALSE(release.ok());
  EXPECT_EQ(release.error_text(), "the answer from " + o.endpoint + " did not arrive within 500 ms");

  auto offered = parse_release_feed(feed_text, "linux-x86_64", "0.17.26");
  ASSERT_TRUE(offered.ok() && *offered);
  auto downloaded = download_update(o, **offered);
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error_text(),
            "the answer from " + package_url() + " arrived slower than 1024 bytes/s for 1 s");
  EXPECT_EQ(read_file(program), old_program);
  EXPECT_EQ(entries_in(downloads), 0u);

  // The defaults: the feed within 30 s, the package at 1 KiB/s over a minute.
  UpdaterOptions defaults;
  EXPECT_EQ(defaults.feed_timeout, std::chrono::seconds(30));
  EXPECT_EQ(defaults.min_package_rate, 1024);
  EXPECT_EQ(defaults.min_rate_window, std::chrono::seconds(60));
}

// While one check waits on the server, another check or a download is
// answered at once that one is running, and sends nothing.
TEST_F(Updater, OneCheckOrDownloadRunsAtATime) {
  const std::string feed_text = feed("0.18.0", package_url(), key.signature(new_program, true)).dump();
  server.set_handler([&](const Server::Request& r) {
    Server::Response answer{200, r.path == "/latest.json" ? feed_text : new_program};
    answer.hang = r.path == "/latest.json";
    return answer;
  });
  auto first = std::async(std::launch::async, [&] { return check_for_update(options()); });
  ASSERT_TRUE(server.wait_for_requests(1));
  auto second = check_for_update(options());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error_text(), "an update check or download is already running");
  auto offered = parse_release_feed(feed_text, "linux-x86_64", "0.17.26");
  ASSERT_TRUE(offered.ok() && *offered);
  auto download = download_update(options(), **offered);
  ASSERT_FALSE(download.ok());
  EXPECT_EQ(download.error_text(), "an update check or download is already running");
  EXPECT_EQ(server.request_count(), 1u);

  server.release_hung();
  auto answered = first.get();
  ASSERT_TRUE(answered.ok()) << answered.error_text();
  EXPECT_TRUE(answered->has_value());
  // Once it has ended, the next one runs.
  server.set_handler([&](const Server::Request& r) {
    return Server::Response{200, r.path == "/latest.json" ? feed_text : new_program};
  });
  EXPECT_TRUE(update_once().ok());
  EXPECT_EQ(read_file(program), new_program);
}

TEST_F(Updater, InstallRefusesAProgramFileItCannotReplace) {
  EXPECT_FALSE(install_update(dir.path() / "missing" / "tamolu", new_program).ok());
  if (::geteuid() != 0) {  // root may write anywhere
    fs::permissions(program.parent_path(), fs::perms(0555));
    Status s = install_update(program, new_program);
    fs::permissions(program.parent_path(), fs::perms(0755));
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error_text().find("not writable"), std::string::npos) << s.error_text();
  }
  EXPECT_EQ(read_file(program), old_program);
}

}  // namespace
}  // namespace tamolu::shell::plugins
