// Memory taken by large answers from outside: the vendor's keyword list and
// the update package, served from 127.0.0.1. Reports the growth of the
// process's peak resident size (kB) over the run of each case; the package
// goes to a file, so its growth stays small whatever its size, and a body
// past its bound is refused without being read on.
//
//   build/bench/outside_bodies_bench
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_collection/vendor_client.h"
#include "shell/plugins/minisign.h"
#include "shell/plugins/updater.h"
#include "support/http_test_server.h"

namespace {

using namespace tamolu;
using Server = testing::HttpTestServer;

// The peak resident size since the last reset_peak(), from /proc.
long peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

long reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return peak_kb();
}

std::string b64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A minisign key and a prehashed signature of other bytes than the package:
// the check then reads the whole file and refuses it.
struct Keys {
  std::string public_key, signature;
  Keys() {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    std::string id(8, 'k');
    public_key = b64("untrusted comment: k\n" +
                     b64("Ed" + id + std::string(reinterpret_cast<char*>(pk), sizeof pk)) + "\n");
    unsigned char sig[crypto_sign_BYTES];
    unsigned char digest[crypto_generichash_BYTES_MAX] = {0};
    crypto_sign_detached(sig, nullptr, digest, sizeof digest, sk);
    std::string s(reinterpret_cast<char*>(sig), sizeof sig);
    std::string trusted = "t";
    unsigned char global[crypto_sign_BYTES];
    std::string g = s + trusted;
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(g.data()), g.size(), sk);
    signature = b64("untrusted comment: s\n" + b64("ED" + id + s) + "\ntrusted comment: " + trusted +
                    "\n" + b64(std::string(reinterpret_cast<char*>(global), sizeof global)) + "\n");
  }
};

Server::Response filler(uint64_t bytes) {
  Server::Response r{200, ""};
  r.filler_bytes = bytes;
  r.close_delimited = true;
  return r;
}

// A vendor answer of `range(0)` MiB against the 64 MiB bound.
void BM_VendorBody(benchmark::State& state) {
  uint64_t bytes = static_cast<uint64_t>(state.range(0)) << 20;
  Server server([&](const Server::Request&) { return filler(bytes); });
  data_collection::ClientOptions o;
  o.base_url = server.base_url();
  long before = reset_peak();
  bool refused = false;
  for (auto _ : state) refused = !data_collection::VendorClient(o).get("keywords.json").ok();
  state.counters["peak_growth_kB"] = static_cast<double>(peak_kb() - before);
  state.counters["refused"] = refused;
}
BENCHMARK(BM_VendorBody)->Arg(48)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

// An update package of `range(0)` MiB against the 512 MiB bound; the
// signature does not verify (it is of other bytes), which is checked over
// the whole file just the same.
void BM_UpdatePackage(benchmark::State& state) {
  uint64_t bytes = static_cast<uint64_t>(state.range(0)) << 20;
  Server server([&](const Server::Request&) { return filler(bytes); });
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "tamolu-bench-updater";
  fs::create_directories(dir);
  if (sodium_init() < 0) return state.SkipWithError("sodium");
  Keys keys;
  shell::plugins::UpdaterOptions o;
  o.download_dir = dir;
  o.public_key = keys.public_key;
  shell::plugins::Release release;
  release.url = server.base_url() + "package";
  release.signature = keys.signature;
  long before = reset_peak();
  std::string outcome;
  for (auto _ : state) {
    auto package = shell::plugins::download_update(o, release);
    outcome = package ? "kept" : package.error_text();
  }
  state.counters["peak_growth_kB"] = static_cast<double>(peak_kb() - before);
  state.SetLabel(outcome.substr(0, 70));
  fs::remove_all(dir);
}
BENCHMARK(BM_UpdatePackage)->Arg(400)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
