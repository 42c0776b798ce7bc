#pragma once
// A small HTTP server on 127.0.0.1 for the tests of what the preview fetches from outside:
// it counts every connection and request by path, serves a picture, a picture that never
// ends and one that never finishes, and answers anything else with a few bytes. Each
// connection is served on a thread of its own, apart from the main loop.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wren::test {

class CountingServer {
 public:
  explicit CountingServer(std::string picture) : picture_(std::move(picture)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 64);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~CountingServer() {
    stop_ = true;
    acceptor_.join();
    close(listener_);
    for (std::thread& t : connections_) t.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  int connections() const { return connectionCount_; }
  // Requests of the path (without query), or of every path for "".
  int requests(const std::string& path = "") const {
    const std::lock_guard lock(mutex_);
    if (path.empty()) {
      int all = 0;
      for (const auto& [p, n] : requests_) all += n;
      return all;
    }
    const auto found = requests_.find(path);
    return found != requests_.end() ? found->second : 0;
  }
  std::vector<std::string> paths() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> all;
    for (const auto& [p, n] : requests_) all.push_back(p);
    return all;
  }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connectionCount_;
      connections_.emplace_back([this, client] { serve(client); });
    }
  }

  bool send(int client, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  void serve(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd readable{client, POLLIN, 0};
      if (poll(&readable, 1, 50) <= 0) continue;
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t space = request.find(' ');
    std::string path = space != std::string::npos ? request.substr(space + 1, request.find(' ', space + 1) - space - 1) : "";
    path = path.substr(0, path.find('?'));
    {
      const std::lock_guard lock(mutex_);
      if (!path.empty()) ++requests_[path];
    }
    if (path == "/endless.png") {
      // A picture that never ends: bytes as fast as they are taken.
      send(client, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n" + picture_.substr(0, 64));
      const std::string chunk(64 * 1024, '\x7f');
      while (!stop_ && send(client, chunk)) {
      }
    } else if (path == "/hang.png") {
      // A picture that never finishes: the headers, a few bytes, then silence.
      send(client, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n" + picture_.substr(0, 64));
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } else {
      const std::string body = path.ends_with(".png") ? picture_ : std::string("x");
      send(client, "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(path.ends_with(".png") ? "image/png" : "text/plain") +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }
    close(client);
  }

  std::string picture_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connectionCount_{0};
  mutable std::mutex mutex_;
  std::map<std::string, int> requests_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor only, joined at the end
};

}  // namespace wren::test
