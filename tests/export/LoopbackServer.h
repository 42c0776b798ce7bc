/*
 * Answers HTTP requests on the loopback interface with whatever bytes a handler returns. The
 * constructor opens the port and starts an accepting thread, which gives each connection to a
 * worker that reads the head, records it, sends the reply and closes. That close marks the end of
 * the body, so a reply needs no Content-Length. Workers may call the handler at the same time, so
 * state it captures needs its own locking.
 */
#pragma once
// A tiny HTTP/1.0 server on 127.0.0.1 for download tests. Each connection is served on its
// own thread by a handler that returns the raw response; it stops when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wren::testing_support {

class LoopbackServer {
 public:
  // Gets the request head (request line and headers) and returns the whole response.
  using Handler = std::function<std::string(const std::string& head)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname then reads which.
    address.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 64);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~LoopbackServer() {
    stopping_ = true;
    // The acceptor goes first: it alone adds to workers_, so the vector no longer changes in the
    // loop below. A handler that waits has to watch stopping(), or its join blocks.
    acceptor_.join();
    for (std::thread& t : workers_) t.join();
    close(listener_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  bool stopping() const { return stopping_; }

 private:
  void acceptLoop() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      // The 50 ms limit bounds how long a stop goes unnoticed.
      if (poll(&p, 1, 50) <= 0) continue;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      workers_.emplace_back([this, connection] { serve(connection); });
    }
  }

  void serve(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      pollfd p{connection, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = read(connection, buffer, sizeof buffer);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      // Recorded before the reply, so a client that has its answer finds its request in
      // requests().
      requests_.push_back(head);
    }
    const std::string response = handler_(head);
    std::size_t sent = 0;
    while (sent < response.size()) {
      // With MSG_NOSIGNAL a client that hangs up ends the loop instead of killing the process with
      // SIGPIPE.
      const ssize_t n = send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close(connection);
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace wren::testing_support
