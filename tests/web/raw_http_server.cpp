/*
 * A small HTTP server on a free loopback port that answers through a caller's responder and
 * records every request it reads. The constructor binds and starts an accept thread, which gives
 * each connection its own thread. That thread reads requests framed by the blank line and
 * Content-Length, stores each one, waits the reply's delay, then sends the reply bytes unchanged,
 * possibly several times per connection. One mutex guards the stopping flag, the socket and thread
 * lists, and the recorded requests. The destructor shuts every connection, wakes delayed replies,
 * joins all threads, and only then closes descriptors.
 */
#include "raw_http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace roomdesk::testing {

namespace {

// What the server needs of the sockets, alike on both systems.
#ifdef _WIN32
using SocketLength = int;
// Winsock's send takes no flag here; Windows raises no signal when the peer has gone.
constexpr int kSendFlags = 0;
constexpr int kShutBoth = SD_BOTH;
int PollSockets(pollfd* sockets, unsigned count, int ms) { return WSAPoll(sockets, count, ms); }
void CloseSocket(int socket) { closesocket(static_cast<SOCKET>(socket)); }
// Winsock is started once for the process, before the first server.
void StartSockets() {
    // A static local's initializer runs once, even across threads, so WSAStartup is called once
    // however many servers exist. Without it no socket call could work, so failure aborts.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) std::abort();
}
#else
using SocketLength = socklen_t;
// MSG_NOSIGNAL keeps a send to a client that has already closed from raising SIGPIPE, which would
// end the whole test process.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kShutBoth = SHUT_RDWR;
int PollSockets(pollfd* sockets, unsigned count, int ms) { return poll(sockets, count, ms); }
void CloseSocket(int socket) { close(socket); }
void StartSockets() {}
#endif

constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The search runs on a lowercased copy, so the header matches in any letter case. The leading CR
// LF makes it match only at a line start; 17 is the length of "\r\ncontent-length:". strtoul skips
// the spaces and stops at the first non-digit, and a head without the header means a body of zero
// bytes.
std::size_t ContentLength(std::string_view head) {
    const std::string lower = Lower(head);
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

// Reads one request from `socket` into `request`; false when the peer closed
// or broke the connection first, or `stopping` held while none came. The socket
// is polled rather than read blocking: Wine's Winsock does not end a blocking
// recv when another thread shuts the socket down, so the server's end would
// wait for a client that keeps its connection.
template <typename Stopping>
bool ReadRequest(int socket, std::string& buffer, std::string& request, Stopping stopping) {
    char chunk[4096];
    while (true) {
        // The buffer can already hold the next pipelined request, so a complete request is looked
        // for before any further read.
        const std::size_t headEnd = buffer.find(kHeadEnd);
        if (headEnd != std::string::npos) {
            // For example, a head ending at offset 40 with Content-Length 15 gives a total of 40 +
            // 4 + 15 = 59 bytes. Bytes past that stay in the buffer for the next call.
            const std::size_t total =
                headEnd + kHeadEnd.size() + ContentLength(buffer.substr(0, headEnd));
            if (buffer.size() >= total) {
                request = buffer.substr(0, total);
                buffer.erase(0, total);
                return true;
            }
        }
        pollfd readable{};
        readable.fd = socket;
        readable.events = POLLIN;
        // The 20 ms poll lets a thread that waits on an idle client notice shutdown within about
        // that time.
        if (PollSockets(&readable, 1, 20) == 0) {
            if (stopping()) return false;
            continue;
        }
        const auto got = recv(socket, chunk, sizeof chunk, 0);
        // Zero means the peer closed the connection, and a negative value means a socket error;
        // both end the connection.
        if (got <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace

// The caller's header lines must each end in CR LF, and Content-Length is derived from the body.
// For example, HttpReply("200 OK", "", "ok") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 2\r\n\r\nok".
std::string HttpReply(std::string_view status, std::string_view headerLines,
                      std::string_view body) {
    return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headerLines) +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The scan starts after the first CR LF, so the request line is never matched. The colon in the
// prefix keeps "cookie" from matching a longer name such as "Cookie2:". Lines are returned as
// sent, original case included, and the last line ends where the head ends.
std::vector<std::string> HeaderLines(const std::string& request, std::string_view name) {
    const std::string head = request.substr(0, request.find(kHeadEnd));
    const std::string prefix = Lower(name) + ":";
    std::vector<std::string> lines;
    for (std::size_t start = head.find("\r\n"); start != std::string::npos;) {
        start += 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end - start);
        if (Lower(line).starts_with(prefix)) lines.push_back(line);
        start = end;
    }
    return lines;
}

RawHttpServer::RawHttpServer(Responder responder) : responder_(std::move(responder)) {
    StartSockets();
    // Port 0 lets the system choose a free port, which getsockname then reads back. Any failure
    // aborts, because no test could use the server.
    listener_ = static_cast<int>(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    SocketLength length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    port_ = ntohs(address.sin_port);
    // The accept thread starts only after listener_ and port_ are set, since it reads listener_
    // from its first loop.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
    {
        // Shutting each connection down under the lock makes its Serve thread's poll or recv
        // return at once. The notify then cuts short any reply still waiting out its delay.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int socket : sockets_) shutdown(socket, kShutBoth);
    }
    stopped_.notify_all();
    // The acceptor is joined first because until it returns it may still add to servers_.
    acceptor_.join();
    for (std::thread& server : servers_) server.join();
    for (int socket : sockets_) CloseSocket(socket);
    CloseSocket(listener_);
}

std::string RawHttpServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

std::vector<std::string> RawHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int RawHttpServer::Connections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sockets_.size());
}

// Returns the text between the first two spaces of the request line. For example, "GET /a?b=1
// HTTP/1.1" gives "/a?b=1".
std::string RawHttpServer::Target(const std::string& request) {
    const std::size_t start = request.find(' ') + 1;
    return request.substr(start, request.find(' ', start) - start);
}

std::string RawHttpServer::Body(const std::string& request) {
    return request.substr(request.find(kHeadEnd) + kHeadEnd.size());
}

void RawHttpServer::AcceptLoop() {
    while (true) {
        pollfd waiting{};
        waiting.fd = listener_;
        waiting.events = POLLIN;
        // The poll result is ignored; revents is read only under the lock. Holding the lock
        // through accept and thread creation means the destructor never sees sockets_ and servers_
        // half updated.
        PollSockets(&waiting, 1, 20);
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if ((waiting.revents & POLLIN) == 0) continue;
        const int socket = static_cast<int>(accept(listener_, nullptr, nullptr));
        if (socket < 0) continue;
        sockets_.push_back(socket);
        servers_.emplace_back([this, socket] { Serve(socket); });
    }
}

// Returns true when the whole delay passed without a stop. The predicate is checked first, so a
// zero delay returns at once with the current state.
bool RawHttpServer::WaitUnlessStopping(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, delay, [this] { return stopping_; });
}

void RawHttpServer::Serve(int socket) {
    std::string buffer;
    std::string request;
    const auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    // Each request is stored before the responder runs, so Requests() also lists requests whose
    // reply was never sent. The loop keeps serving the same connection until the peer leaves, a
    // reply closes it, or the server stops.
    while (ReadRequest(socket, buffer, request, stopping)) {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const RawReply reply = responder_(request);
        if (!WaitUnlessStopping(reply.delay)) break;
        send(socket, reply.bytes.data(), static_cast<int>(reply.bytes.size()), kSendFlags);
        if (reply.close) break;
    }
    // Only shutdown happens here, so the client sees the connection end.
    shutdown(socket, kShutBoth);
    // The descriptor is closed by the destructor, after every thread has ended,
    // so that a number in sockets_ is never reused while it is listed.
}

}  // namespace roomdesk::testing
