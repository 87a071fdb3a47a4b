/*
 * Runs a test HTTP update service on loopback in one thread: poll watches the listening socket,
 * standard input as a control channel, and each open connection. Each connection gets one request,
 * which HttpRequest parses as bytes arrive; once it is complete it is journaled on standard output
 * and then answered at once, after the set delay, or not at all. Normal, fail and garbage answers
 * are written whole with a Content-Length, and the connection is then closed. Chunked answers are
 * queued in the connection and handed to the socket a bounded amount per loop turn until the last
 * chunk is out. Control lines change the mode for answers made afterwards, and each control line
 * is acknowledged on standard output.
 */
#include "UpdateServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Connections beyond this are accepted and closed at once, so the poll set stays bounded.
constexpr std::size_t kMaxConnections = 64;
// A chunked answer goes out in chunks of this many body bytes, and one turn
// of the loop hands the socket at most this many bytes, so the control input
// is served while a long answer streams.
constexpr long long kChunkBytes = 64 * 1024;
constexpr std::size_t kBytesPerTurn = 1024 * 1024;

// HTTP chunk framing: hex length, CRLF, data, CRLF; a 10 byte payload becomes "a\r\n" + payload +
// "\r\n". An empty payload would form the zero-length last chunk, which is why startStream skips
// it.
std::string chunk(const std::string& payload) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", payload.size());
    return size + payload + "\r\n";
}

// Fits request parts on one journal line: CR and LF become \r and \n, other control bytes and DEL
// become \xHH, and everything else is kept as is, bytes of 0x80 and up included.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The journal and the control answers share stdout; flushing each line lets a reader on a pipe see
// it at once.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

UpdateServer::UpdateServer(std::string replyFile) : m_replyFile(std::move(replyFile)) {}

// Closes every descriptor directly instead of through close(), so no stream-ended lines are
// journaled at teardown.
UpdateServer::~UpdateServer() {
    for (auto& entry : m_connections) {
        ::close(entry.first);
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
}

// If a step after socket() fails, the descriptor stays in m_listenFd and the destructor closes it.
bool UpdateServer::listen(int port) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0) {
        return false;
    }
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        return false;
    }
    // Reads back the bound port, which is how a port of 0 becomes the port the system chose.
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    return true;
}

// Each turn rebuilds the poll set, since handlers add and remove connections. Write readiness is
// asked for only on streaming connections, so idle ones do not wake the loop.
void UpdateServer::run(const volatile bool& stop) {
    while (!m_quit && !stop) {
        std::vector<pollfd> fds;
        fds.push_back({m_listenFd, POLLIN, 0});
        if (m_controlOpen) {
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        }
        for (const auto& entry : m_connections) {
            const short events = entry.second.streaming ? POLLIN | POLLOUT : POLLIN;
            fds.push_back({entry.first, events, 0});
        }
        const int ready = ::poll(fds.data(), fds.size(), nextTimeoutMs());
        // On EINTR no revents are set, so the turn passes and the loop checks stop again; any
        // other poll error ends run.
        if (ready < 0 && errno != EINTR) {
            return;
        }
        for (const pollfd& fd : fds) {
            if (fd.revents == 0) {
                continue;
            }
            if (fd.fd == m_listenFd) {
                accept();
            } else if (fd.fd == STDIN_FILENO) {
                readControl();
            } else {
                // Any event other than POLLOUT, including hang-up or error, goes to readFrom so a
                // closed peer is noticed; the count checks skip descriptors a handler already
                // closed earlier in this turn.
                if ((fd.revents & ~POLLOUT) != 0 && m_connections.count(fd.fd) != 0) {
                    readFrom(fd.fd, m_connections[fd.fd]);
                }
                if ((fd.revents & POLLOUT) != 0 && m_connections.count(fd.fd) != 0) {
                    stream(fd.fd, m_connections[fd.fd]);
                }
            }
        }
        // Answers whose delay has passed.
        const Clock::time_point now = Clock::now();
        // Due descriptors are gathered first because answer can close and erase a connection while
        // the map is being walked.
        std::vector<int> dueNow;
        for (const auto& entry : m_connections) {
            if (entry.second.due && entry.second.dueAt <= now) {
                dueNow.push_back(entry.first);
            }
        }
        for (int fd : dueNow) {
            Connection& connection = m_connections[fd];
            connection.due = false;
            answer(fd, connection);
        }
    }
}

// The timeout is the time until the earliest due answer plus 1 ms, so the wake-up comes at or
// after dueAt; it is capped at 1000 and never below 0. For answers due in 250 and 40 ms it is 41,
// and for one already 5 ms late it is 0.
int UpdateServer::nextTimeoutMs() const {
    int timeout = 1000;  // signals are looked at once a second at least
    const Clock::time_point now = Clock::now();
    for (const auto& entry : m_connections) {
        if (entry.second.due) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(entry.second.dueAt - now);
            timeout = std::max(0, std::min(timeout, static_cast<int>(left.count()) + 1));
        }
    }
    return timeout;
}

void UpdateServer::accept() {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return;
    }
    if (m_connections.size() >= kMaxConnections) {
        ::close(fd);
        return;
    }
    // Inserting a default Connection is what puts the socket into the next poll set.
    m_connections[fd];
}

void UpdateServer::readFrom(int fd, Connection& connection) {
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
        // EAGAIN and EINTR leave the connection for a later try; end of stream or any other error
        // closes it, and a streaming connection goes through endStream first.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            close(fd);
        }
        return;
    }
    if (connection.answered) {
        return;  // one request per connection; the rest is ignored
    }
    switch (connection.request.feed(buffer, static_cast<std::size_t>(got))) {
        case HttpRequest::State::Incomplete:
            return;
        case HttpRequest::State::Malformed:
            say("request malformed");
            sendResponse(fd, 400, "Bad Request", "bad request\n");
            close(fd);
            return;
        case HttpRequest::State::Complete:
            break;
    }
    // Set before any answer, so bytes that arrive later, even during a delay or a hang, are read
    // and dropped.
    connection.answered = true;
    const HttpRequest& request = connection.request;
    say("request " + request.method() + " " + printable(request.path()) +
        " content-type=" + printable(request.contentType()) + " body=" + printable(request.body()));
    if (m_mode == Mode::Hang) {
        return;  // kept open without an answer
    }
    if (m_delayMs > 0) {
        // The mode is not fixed here: answer uses the mode in force when the delay runs out.
        connection.due = true;
        connection.dueAt = Clock::now() + std::chrono::milliseconds(m_delayMs);
        return;
    }
    answer(fd, connection);
}

void UpdateServer::answer(int fd, Connection& connection) {
    switch (m_mode) {
        case Mode::Hang:
            return;
        case Mode::Fail:
            sendResponse(fd, m_failStatus, "Failure", "update service failure\n");
            break;
        case Mode::Garbage:
            sendResponse(fd, 200, "OK", std::string("<html>\x01\x02 not json {\"data\":"));
            break;
        case Mode::Normal:
        case Mode::Chunked: {
            // The reply file is read on each answer, so an edited file or a new reply command
            // applies to the next request; a missing file gives 500.
            std::ifstream file(m_replyFile, std::ios::binary);
            if (!file) {
                sendResponse(fd, 500, "Internal Server Error", "no reply file\n");
                break;
            }
            const std::string body((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
            if (m_mode == Mode::Chunked) {
                startStream(connection, body);
                // The first send goes out at once; the connection stays open, and run's POLLOUT
                // handling continues it.
                stream(fd, connection);
                return;  // the loop goes on streaming it
            }
            sendResponse(fd, 200, "OK", body);
            break;
        }
    }
    // Each mode that sends a whole response closes afterwards, in line with its Connection: close
    // header.
    close(fd);
}

// Queues the headers and, as the first chunk, the reply file's content cut to the chunked total;
// the rest of the total is left in bodyLeft as blanks. A 300 byte file with chunked 1000 gives a
// 300 byte chunk and bodyLeft 700; with chunked 100 the file is cut to 100 and bodyLeft is 0.
void UpdateServer::startStream(Connection& connection, const std::string& start) {
    connection.streaming = true;
    connection.out =
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: application/json; charset=utf-8\r\n"
        "Transfer-Encoding: chunked\r\n"
        "Connection: close\r\n\r\n";
    const long long total = std::max<long long>(m_chunkedBytes, 0);
    const std::string first = start.substr(0, static_cast<std::size_t>(total));
    if (!first.empty()) {
        connection.out += chunk(first);
    }
    connection.bodySent = static_cast<long long>(first.size());
    connection.bodyLeft = total - connection.bodySent;
}

// Refills out whenever it is empty: blank chunks of up to kChunkBytes, then the zero chunk, after
// which bodyLeft -1 means nothing remains. It stops when kBytesPerTurn have been handed over or
// the socket would block. With bodyLeft 100000 it sends chunks of 65536 and 34464, then the zero
// chunk.
void UpdateServer::stream(int fd, Connection& connection) {
    std::size_t handed = 0;
    while (handed < kBytesPerTurn) {
        if (connection.out.empty()) {
            if (connection.bodyLeft < 0) {
                endStream(fd, connection);  // the last chunk is out
                return;
            }
            if (connection.bodyLeft == 0) {
                connection.out = "0\r\n\r\n";
                connection.bodyLeft = -1;
            } else {
                const long long size = std::min(connection.bodyLeft, kChunkBytes);
                connection.out = chunk(std::string(static_cast<std::size_t>(size), ' '));
                connection.bodyLeft -= size;
                connection.bodySent += size;
            }
        }
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the failure comes back as a
        // return value instead.
        const ssize_t n = ::send(fd, connection.out.data(), connection.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                endStream(fd, connection);  // the client went away
            }
            // On EAGAIN the rest stays in out, and the next POLLOUT continues from there.
            return;
        }
        connection.out.erase(0, static_cast<std::size_t>(n));
        handed += static_cast<std::size_t>(n);
    }
}

// Called both at the normal end and when the client is gone, so the journaled count shows how far
// the stream got. Clearing streaming before close makes close do the real close instead of coming
// back here.
void UpdateServer::endStream(int fd, Connection& connection) {
    // Body bytes put into chunks, the one under way included.
    const long long sent = connection.bodySent;
    say("stream ended after " + std::to_string(sent) + " bytes");
    connection.streaming = false;
    close(fd);
}

// Up to 100 attempts, each waiting up to 50 ms for room, so a client that never reads holds the
// loop for about 5 s at most; the caller closes the connection anyway.
void UpdateServer::sendResponse(int fd, int status, const std::string& reason,
                                const std::string& body) {
    std::ostringstream head;
    head << "HTTP/1.1 " << status << ' ' << reason << "\r\n"
         << "Content-Type: application/json; charset=utf-8\r\n"
         << "Content-Length: " << body.size() << "\r\n"
         << "Connection: close\r\n\r\n";
    const std::string response = head.str() + body;
    std::size_t sent = 0;
    // The socket is non-blocking; a reply is small, but wait (bounded) for
    // room when the client reads slowly.
    for (int attempts = 0; sent < response.size() && attempts < 100; ++attempts) {
        const ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
        pollfd out{fd, POLLOUT, 0};
        ::poll(&out, 1, 50);
    }
}

// A streaming connection goes to endStream, which calls back here with streaming cleared, and that
// second pass closes and erases it. Callers must not use the Connection afterwards, since erase
// destroys it.
void UpdateServer::close(int fd) {
    const auto found = m_connections.find(fd);
    if (found != m_connections.end() && found->second.streaming) {
        endStream(fd, found->second);
        return;
    }
    ::close(fd);
    m_connections.erase(fd);
}

void UpdateServer::readControl() {
    char buffer[1024];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        // Zero or an error on stdin stops it being polled, while connections go on being served.
        m_controlOpen = false;  // no controller: keep serving
        return;
    }
    m_controlBuffer.append(buffer, static_cast<std::size_t>(got));
    std::size_t newline;
    // Each complete line gets one answer line, either ok or error followed by the printable line;
    // a trailing partial line waits for more input.
    while ((newline = m_controlBuffer.find('\n')) != std::string::npos) {
        const std::string line = m_controlBuffer.substr(0, newline);
        m_controlBuffer.erase(0, newline + 1);
        say(control(line) ? "ok" : "error " + printable(line));
    }
    // An unfinished line over 4096 bytes is dropped whole, so input with no newline cannot grow
    // the buffer without end.
    if (m_controlBuffer.size() > 4096) {
        m_controlBuffer.clear();
    }
}

// The first word picks the command; an unknown or empty line or a bad argument returns false and
// changes nothing, and extra words are ignored. normal also clears the delay, but delay keeps the
// mode, so hang followed by delay 50 still hangs.
bool UpdateServer::control(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "reply") {
        std::string file;
        if (!(words >> file)) {
            return false;
        }
        // Only one word is read, so a path containing a blank cannot be set.
        m_replyFile = file;
        return true;
    }
    if (command == "normal") {
        m_mode = Mode::Normal;
        m_delayMs = 0;
        return true;
    }
    if (command == "delay") {
        int ms = -1;
        if (!(words >> ms) || ms < 0) {
            return false;
        }
        m_delayMs = ms;
        return true;
    }
    if (command == "hang") {
        m_mode = Mode::Hang;
        return true;
    }
    if (command == "fail") {
        int status = 0;
        if (!(words >> status) || status < 100 || status > 599) {
            return false;
        }
        m_mode = Mode::Fail;
        m_failStatus = status;
        return true;
    }
    if (command == "garbage") {
        m_mode = Mode::Garbage;
        return true;
    }
    if (command == "chunked") {
        long long bytes = -1;
        if (!(words >> bytes) || bytes < 0) {
            return false;
        }
        m_mode = Mode::Chunked;
        m_chunkedBytes = bytes;
        return true;
    }
    if (command == "quit") {
        // run checks this only at the top of its next turn, so the rest of this turn's events are
        // still handled.
        m_quit = true;
        return true;
    }
    return false;
}
