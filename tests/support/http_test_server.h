// A small HTTP/1.1 server on 127.0.0.1 for tests of the vendor requests.
//
// One thread accepts one connection at a time, reads one request (headers
// and a Content-Length body), records it, and answers what the handler
// says, closing the connection after each answer. A handler can ask the
// answer to hang: the connection then stays open, unanswered, until the
// test calls release_hung() (or the server stops). An answer can also end
// in a long run of filler bytes made piece by piece (never held whole), with
// or without a Content-Length, to test how much of a huge body a client
// takes, or be sent one byte at a time with a pause between (a dripping
// server). The accept loop polls a stop flag, so the destructor always ends it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tamolu::testing {

class HttpTestServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    bool has_header(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
      auto it = headers.find(name);
      return it == headers.end() ? std::string() : it->second;
    }
  };
  struct Response {
    int status = 200;
    std::string body;
    bool hang = false;  // hold the answer until release_hung()
    std::vector<std::pair<std::string, std::string>> headers = {};  // extra answer headers
    uint64_t filler_bytes = 0;  // this many 'x' after `body`
    bool close_delimited = false;  // no Content-Length: the body ends with the connection
    std::chrono::milliseconds drip{0};  // > 0: `body` goes one byte per this
  };
  using Handler = std::function<Response(const Request&)>;

  explicit HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 16) != 0) {
      ::close(listen_fd_);
      throw std::runtime_error("bind/listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~HttpTestServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
    ::close(listen_fd_);
  }

  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  void set_handler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }

  // Bytes of the latest answer that went out (headers included).
  uint64_t last_bytes_sent() const { return last_bytes_sent_.load(); }

  std::vector<Request> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  size_t request_count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
  }

  // Waits until `n` requests have arrived (a hung one counts); false when
  // `limit` passes first.
  bool wait_for_requests(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return requests_.size() >= n; });
  }

  // Lets every answer hung so far go out.
  void release_hung() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++release_generation_;
    }
    cv_.notify_all();
  }

 private:
  bool stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  void serve() {
    while (!stopping()) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      handle(fd);
      ::close(fd);
    }
  }

  // Reads with a bound on each wait, so a silent client cannot stall the
  // loop for ever.
  bool read_more(int fd, std::string& buffer) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    char chunk[8192];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  void handle(int fd) {
    std::string data;
    size_t header_end;
    while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
      if (data.size() > (1 << 20) || !read_more(fd, data)) return;
    }
    Request request;
    std::string head = data.substr(0, header_end);
    size_t line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    size_t sp1 = request_line.find(' ');
    size_t sp2 = request_line.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    request.method = request_line.substr(0, sp1);
    request.path = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      size_t next = head.find("\r\n", pos);
      if (next == std::string::npos) next = head.size();
      std::string line = head.substr(pos, next - pos);
      if (size_t colon = line.find(':'); colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers[name] = value;
      }
      pos = next + 2;
    }
    size_t length = 0;
    if (request.has_header("content-length")) length = std::stoul(request.header("content-length"));
    request.body = data.substr(header_end + 4);
    while (request.body.size() < length) {
      if (!read_more(fd, request.body)) return;
    }

    Handler handler;
    uint64_t generation;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handler = handler_;
      generation = release_generation_;
    }
    Response response = handler(request);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    cv_.notify_all();
    if (response.hang) {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [&] { return stop_ || release_generation_ != generation; });
      if (stop_) return;
    }
    std::string extra;
    for (const auto& [name, value] : response.headers) extra += name + ": " + value + "\r\n";
    uint64_t body_length = response.body.size() + response.filler_bytes;
    if (!response.close_delimited) extra += "Content-Length: " + std::to_string(body_length) + "\r\n";
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Test\r\n" + extra +
                      "Content-Type: application/json\r\n" +
                      "Connection: close\r\n\r\n" + response.body;
    last_bytes_sent_ = 0;
    if (response.drip.count() > 0) {
      if (!send_all(fd, out.data(), out.size() - response.body.size())) return;
      for (char byte : response.body) {
        {
          std::unique_lock<std::mutex> lock(mutex_);
          if (cv_.wait_for(lock, response.drip, [&] { return stop_; })) return;
        }
        if (!send_all(fd, &byte, 1)) return;
      }
      return;
    }
    if (!send_all(fd, out.data(), out.size())) return;
    const std::string filler(1 << 16, 'x');
    for (uint64_t left = response.filler_bytes; left > 0;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, filler.size()));
      if (!send_all(fd, filler.data(), n)) return;
      left -= n;
    }
  }

  bool send_all(int fd, const char* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
      ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
      last_bytes_sent_ += static_cast<uint64_t>(n);
    }
    return true;
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Request> requests_;
  uint64_t release_generation_ = 0;
  std::atomic<uint64_t> last_bytes_sent_{0};
  bool stop_ = false;
};

}  // namespace tamolu::testing
