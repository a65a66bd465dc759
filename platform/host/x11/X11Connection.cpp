#include "host/x11/X11Connection.h"

#include <X11/Xauth.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <linux/sockios.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <fcntl.h>
#include <xcb/xcbext.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/ErrorLine.h"
#include "host/FrameClock.h"

namespace toolbox {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

}  // namespace

std::string authorityFileFault() {
    // libXau's own answer to which file it will read, so that this looks at that very file.
    const char* name = XauFileName();
    struct stat about{};
    // Missing or out of reach: xcb finds no cookie there either, and the server says whether
    // it wanted one.
    if (!name || !*name || stat(name, &about) != 0) return {};
    const std::string file = std::string("cannot use the X authority file ") + name + ": it is ";
    // XAUTHORITY=/dev/null is the usual way to say "no cookies", and reads as an empty file.
    const bool nullDevice = S_ISCHR(about.st_mode) && about.st_rdev == makedev(1, 3);
    if (!S_ISREG(about.st_mode) && !nullDevice) return file + kindOf(about.st_mode) + ", not a regular file";
    if (std::uintmax_t(about.st_size) > kLargestAuthorityFile)
        return file + std::to_string(about.st_size) + " bytes, more than the " +
               std::to_string(kLargestAuthorityFile >> 20) + " MiB an authority file may hold";
    return {};
}

namespace {

// How long a try over the network may take; a local socket answers at once.
constexpr int kNetworkPatienceMs = 1000;

class Socket {
public:
    explicit Socket(int family) : fd_(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // 0 once connected, else the errno.
    int connectTo(const sockaddr* address, socklen_t length) const {
        if (fd_ < 0) return errno;
        if (connect(fd_, address, length) == 0) return 0;
        if (errno != EINPROGRESS) return errno;
        pollfd done{fd_, POLLOUT, 0};
        if (poll(&done, 1, kNetworkPatienceMs) <= 0) return ETIMEDOUT;
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        return error;
    }

private:
    int fd_;
};

// The abstract name (a leading NUL) or the file, as xcb tries them.
int tryLocal(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return Socket(AF_UNIX).connectTo(reinterpret_cast<const sockaddr*>(&address), length);
}

int tryNetwork(std::string host, int display) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        hints.ai_flags |= AI_NUMERICHOST;
        hints.ai_family = AF_INET6;
    }
    addrinfo* found = nullptr;
    if (getaddrinfo(host.empty() ? "localhost" : host.c_str(), std::to_string(6000 + display).c_str(), &hints,
                    &found) != 0)
        return EHOSTUNREACH;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    int error = ECONNREFUSED;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if ((error = Socket(a->ai_family).connectTo(a->ai_addr, a->ai_addrlen)) == 0) return 0;
    return error;
}

}  // namespace

int probeDisplay(const char* display) {
    char* parsedHost = nullptr;
    int number = 0, screen = 0;
    if (!xcb_parse_display(display, &parsedHost, &number, &screen)) return EINVAL;
    const std::string host(parsedHost);
    std::free(parsedHost);
    if (!host.empty() && host != "unix") return tryNetwork(host, number);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    int error = tryLocal(path, true);
    if (error != 0) error = tryLocal(path, false);
    // ":N" goes over the network to this machine when no local socket takes it.
    if (error != 0 && host.empty()) error = tryNetwork(host, number) == 0 ? 0 : error;
    return error;
}

namespace {

size_t padded(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

const char* setupFault(std::span<const uint8_t> setup) {
    // The layout xcb's iterators walk: the fixed part, the vendor's name padded to four bytes,
    // the pixmap formats, then each screen with its depths and their visuals.
    const auto head = readAt<xcb_setup_t>(setup, 0);
    if (!head) return "it is shorter than its fixed part";
    size_t at = sizeof(xcb_setup_t) + padded(head->vendor_len) + size_t(head->pixmap_formats_len) * sizeof(xcb_format_t);
    if (at > setup.size()) return "its vendor and pixmap formats run past its end";
    for (int i = 0; i < head->roots_len; ++i) {
        const auto s = readAt<xcb_screen_t>(setup, at);
        if (!s) return "its screens run past its end";
        at += sizeof(xcb_screen_t);
        for (int d = 0; d < s->allowed_depths_len; ++d) {
            const auto depth = readAt<xcb_depth_t>(setup, at);
            if (!depth) return "its depths run past its end";
            at += sizeof(xcb_depth_t) + size_t(depth->visuals_len) * sizeof(xcb_visualtype_t);
            if (at > setup.size()) return "its visuals run past its end";
        }
    }
    return nullptr;
}

namespace {

// The reason in the server's refusal holds up to 255 bytes, and the one that asks for more
// authentication as many as the server likes: one line shows the start of it.
constexpr size_t kLongestReason = 255;

std::string server(const std::string& display) { return "the X server at DISPLAY=" + display; }

}  // namespace

std::string connectionCause(const ConnectionAttempt& a) {
    const std::string noSuchScreen = "cannot open the display: DISPLAY=" + a.display + " names a screen the server lacks";
    switch (a.error) {
    case 0: break;
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "cannot open the display: DISPLAY=" + a.display + " is not a valid display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return noSuchScreen;
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "cannot open " + server(a.display) + ": out of memory";
    case XCB_CONN_ERROR:
        if (!a.refusal.empty()) {
            const bool cut = a.refusal.size() > kLongestReason;
            return server(a.display) + " refused the connection: " + a.refusal.substr(0, kLongestReason) +
                   (cut ? "..." : "");
        }
        // Something listens there, so it was the server that ended the connection: with a
        // refusal that gives no reason, or with none at all.
        if (a.probe == 0) return server(a.display) + " ended the connection during the handshake, giving no reason";
        if (a.probe == ENOENT || a.probe == ECONNREFUSED) return "cannot reach " + server(a.display) + " (is it running?)";
        return "cannot reach " + server(a.display) + ": " + std::strerror(a.probe);
    default: return "cannot open " + server(a.display) + ": the connection failed";
    }
    if (a.malformed) return server(a.display) + " sent a connection setup that does not hold together: " + a.malformed;
    // xcb refuses a screen number past the server's screens, but reads ".-1" or
    // ".4294967295" as a negative one and lets it through.
    if (a.screen < 0 || a.screen >= a.screens) return noSuchScreen;
    return {};
}

std::string silenceCause(const std::string& display, std::chrono::seconds waited) {
    return server(display) + " said nothing for " + std::to_string(waited.count()) + " s";
}

namespace {

// xcb writes the server's reason for refusing a connection (a failed authorization, say)
// straight to stderr; this takes it from there so that start-up says it once, in its own
// line.
class StderrCapture {
public:
    StderrCapture() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        reader_ = ends[0];
        if (saved_ < 0 || dup2(ends[1], STDERR_FILENO) < 0) restore();
        close(ends[1]);
    }
    ~StderrCapture() {
        restore();
        if (reader_ >= 0) close(reader_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What was written meanwhile, on one line.
    std::string text() {
        restore();
        std::string out;
        char buffer[512];
        ssize_t n;
        while (reader_ >= 0 && (n = read(reader_, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
        for (char& c : out)
            if (c == '\n' || c == '\r') c = ' ';
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

private:
    void restore() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    int saved_ = -1;
    int reader_ = -1;
};

// The screen's number as DISPLAY writes it, where it is past what an int holds: xcb reads it
// into one, and ".4294967296" would be screen 0.
bool screenPastAnInt(std::string_view display) {
    const auto colon = display.rfind(':');
    const auto dot = colon == std::string_view::npos ? colon : display.find('.', colon);
    if (dot == std::string_view::npos) return false;
    const std::string_view digits = display.substr(dot + 1);
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc::result_out_of_range ||
           (error == std::errc() && end == digits.data() + digits.size() && number > unsigned(INT_MAX));
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(Poller& poller, std::string& cause) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        cause = "no display: DISPLAY is not set";
        return nullptr;
    }
    cause = authorityFileFault();
    if (!cause.empty()) return nullptr;
    ConnectionAttempt attempt;
    attempt.display = display;
    int screen = 0;
    xcb_connection_t* connection;
    {
        StderrCapture capture;
        connection = xcb_connect(display, &screen);
        attempt.refusal = capture.text();
    }
    attempt.error = xcb_connection_has_error(connection);
    if (attempt.error == XCB_CONN_ERROR && attempt.refusal.empty()) attempt.probe = probeDisplay(display);
    if (attempt.error == 0) {
        // xcb holds the setup as it came: its first eight bytes, then `length` words.
        const auto* setup = xcb_get_setup(connection);
        attempt.malformed = setupFault({reinterpret_cast<const uint8_t*>(setup), 8 + size_t(setup->length) * 4});
        attempt.screen = screenPastAnInt(display) ? -1 : screen, attempt.screens = xcb_setup_roots_length(setup);
    }
    cause = connectionCause(attempt);
    if (!cause.empty()) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(poller, connection, screen));
}

xcb_connection_t* X11Connection::openAnother() const {
    xcb_connection_t* connection;
    {
        // A server that takes no more says so on stderr, through xcb: not a line of ours.
        StderrCapture capture;
        connection = xcb_connect(std::getenv("DISPLAY"), nullptr);
    }
    if (!xcb_connection_has_error(connection)) return connection;
    xcb_disconnect(connection);
    return nullptr;
}

X11Connection::X11Connection(Poller& poller, xcb_connection_t* connection, int screen)
    : poller_(poller), connection_(connection) {
    watch_ = poller_.watch({[this] {
                                const bool writing = flushOwed_ || roomLacking_;
                                return pollfd{fd(), short(POLLIN | (writing ? POLLOUT : 0)), 0};
                            },
                            [this](short revents) { ready(revents); }});
    setRefreshInterval(FrameClock::kAssumedInterval);
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; roots.rem; xcb_screen_next(&roots), ++i)
        if (i == screen) screen_ = roots.data;
}

X11Connection::~X11Connection() { xcb_disconnect(connection_); }

int X11Connection::firstEvent(xcb_extension_t* extension) const {
    const auto* data = xcb_get_extension_data(connection_, extension);
    return data && data->present ? data->first_event : -1;
}

XcbEvent X11Connection::nextEvent() {
    if (next_ < setAside_.size()) return std::move(setAside_[next_++]);
    XcbEvent event(xcb_poll_for_queued_event(connection_));
    if (event) saw(*event);
    return event;
}

void X11Connection::readSocket() {
    // xcb reads the socket only when it holds no event already.
    takeQueued();
    if (XcbEvent event{xcb_poll_for_event(connection_)})
        keep(std::move(event));
    else if (xcb_connection_has_error(connection_))
        lost();
    takeQueued();
}

void X11Connection::takeQueued() {
    while (XcbEvent event{xcb_poll_for_queued_event(connection_)}) keep(std::move(event));
}

void X11Connection::keep(XcbEvent event) {
    if (saw(*event)) return;
    if (next_ == setAside_.size()) setAside_.clear(), next_ = 0;
    setAside_.push_back(std::move(event));
}

bool X11Connection::saw(const xcb_generic_event_t& event) {
    // Any word from the server answers the question a wait that ran out asked.
    if (ping_) xcb_discard_reply(connection_, ping_), ping_ = 0;
    bool signal = false;
    for (Listener* l : listeners_)
        if (l && l->heard(event)) signal = true;
    // A refusal of Present's or MIT-SHM's ends their use, silently: the frames go the
    // simpler way.
    if (event.response_type == 0)
        if (const auto ends = refusalOf(event.full_sequence))
            if (Listener* l = listeners_[size_t(*ends)]) l->refused();
    // The server is past every request before the one it names: no error for them can come.
    while (watchedCount_ && int32_t(watched_[watchedFirst_].last - event.full_sequence) < 0)
        watchedFirst_ = (watchedFirst_ + 1) % kWatchedMost, --watchedCount_;
    return signal;
}

void X11Connection::refusalEnds(uint32_t sequence, Refusal ends) {
    if (watchedCount_) {
        Watched& newest = watched_[(watchedFirst_ + watchedCount_ - 1) % kWatchedMost];
        if (newest.ends == ends && newest.last + 1 == sequence) {
            newest.last = sequence;
            return;
        }
    }
    if (watchedCount_ == kWatchedMost) watchedFirst_ = (watchedFirst_ + 1) % kWatchedMost, --watchedCount_;
    watched_[(watchedFirst_ + watchedCount_++) % kWatchedMost] = {sequence, sequence, ends};
}

std::optional<X11Connection::Refusal> X11Connection::refusalOf(uint32_t sequence) {
    for (size_t i = 0; i < watchedCount_; ++i) {
        const Watched& w = watched_[(watchedFirst_ + i) % kWatchedMost];
        if (int32_t(sequence - w.first) >= 0 && int32_t(w.last - sequence) >= 0) return w.ends;
    }
    return std::nullopt;
}

void X11Connection::setRefreshInterval(int64_t interval) {
    // Within reason whatever the server's clock says: a wait is never shorter than a quarter
    // of a second nor longer than two.
    const auto refreshes = std::chrono::microseconds(std::clamp<int64_t>(interval, 4'000, 33'334)) * kPatienceRefreshes;
    patience_ = std::chrono::duration_cast<Clock::duration>(refreshes);
}

void X11Connection::ranOut() {
    if (!ping_) ping_ = xcb_get_input_focus(connection_).sequence;
    flush();
}

bool X11Connection::silent() const {
    if (!ping_) return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, ping_, &reply, &error)) {
        if (reply || error || !xcb_connection_has_error(connection_)) ping_ = 0, answered_ = Clock::now();
        std::free(reply);
        std::free(error);
    }
    return ping_ != 0;
}

void X11Connection::awaitMapped(xcb_window_t window, Clock::duration patience) {
    const auto mapped = [&] {
        flush();
        takeQueued();
        return std::any_of(setAside_.begin() + ptrdiff_t(next_), setAside_.end(), [&](const XcbEvent& e) {
            return (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                   reinterpret_cast<const xcb_map_notify_event_t&>(*e).window == window;
        });
    };
    poller_.waitUntil(mapped, Clock::now() + patience);
}

// A question asked after start-up (the monitors after a RandR change, the resource database
// after it changed) may find the server stopped, as a frame may: xcb's own wait for a reply
// hears nothing else, so the wait is the poller's. xcb reads the socket itself when the
// answer is not there yet; the poller's reads set the events aside, and the answer is looked
// for after each of them.
void* X11Connection::awaitReplyTo(unsigned sequence) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // A broken connection answers at once, with no reply.
    const auto answered = [&] {
        flush();
        return xcb_poll_for_reply(connection_, sequence, &reply, &error) != 0;
    };
    if (!poller_.waitUntil(answered, patienceFrom())) {
        // The answer, should it come, is dropped where it arrives.
        xcb_discard_reply(connection_, sequence);
        ranOut();
        return nullptr;
    }
    if (!reply && xcb_connection_has_error(connection_)) lost();
    std::free(error);
    return reply;
}

std::optional<XcbReply<xcb_generic_error_t>> X11Connection::awaitCheck(xcb_void_cookie_t request) {
    // xcb's own check waits for a round trip that hears nothing else, a quit signal included.
    // The same round trip through awaitReply leaves xcb's check nothing to wait for. Unanswered,
    // the request's error, should one come, stays in xcb's queue unread.
    if (!awaitReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(connection_).sequence)) return std::nullopt;
    return XcbReply<xcb_generic_error_t>(xcb_request_check(connection_, request));
}

namespace {

// The most xcb holds before it writes: XCB_QUEUE_BUFFER_SIZE, which it keeps to itself.
constexpr size_t kXcbQueue = 16384;

// What the kernel charges a write of `bytes` against the socket's send buffer, at most: its
// buffers' own bookkeeping besides the bytes, which for a small write is up to as much again.
constexpr size_t cost(size_t bytes) { return bytes + bytes / 16 + std::min<size_t>(bytes, 4096) + 1024; }

}  // namespace

size_t X11Connection::sendBuffer() const {
    int size = 0;
    socklen_t length = sizeof size;
    return getsockopt(fd(), SOL_SOCKET, SO_SNDBUF, &size, &length) == 0 && size > 0 ? size_t(size) : 0;
}

size_t X11Connection::room() const {
    // xcb polls before it writes, for as long as it takes: a socket with room but not yet
    // writable by poll's measure (a local one with a quarter of its buffer or more in use)
    // would keep it there.
    pollfd writable{fd(), POLLOUT, 0};
    if (::poll(&writable, 1, 0) != 1 || !(writable.revents & POLLOUT)) return 0;
    int queued = 0;
    // SIOCOUTQ: on a local socket what its buffers hold, on TCP what the server has not
    // acknowledged. Not known, the socket takes nothing for sure.
    if (ioctl(fd(), SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    const size_t buffer = sendBuffer();
    return buffer > size_t(queued) ? buffer - size_t(queued) : 0;
}

size_t X11Connection::largestRequest() const {
    // Once poll finds it writable, a local socket has three quarters of its buffer free, a
    // TCP one a third: a quarter holds a request and xcb's queue.
    const size_t quarter = sendBuffer() / 4;
    const size_t most = quarter > cost(kXcbQueue) ? (quarter - cost(kXcbQueue)) * 2 / 3 : 0;
    return std::max<size_t>(most, 4096);
}

bool X11Connection::hasRoom(size_t bytes) {
    if (silent()) return false;
    if (room() >= cost(bytes) + cost(kXcbQueue)) {
        roomLacking_.reset();
        return true;
    }
    // A server that reads slowly makes the socket writable again meanwhile (ready), and
    // starts this anew.
    const Instant now = Clock::now();
    if (!roomLacking_) {
        roomLacking_ = now;
    } else if (now - *roomLacking_ >= patience_) {
        roomLacking_.reset();
        ranOut();
    }
    return false;
}

void X11Connection::ready(short revents) {
    // Writable once is enough: a request larger than poll's measure of room would otherwise
    // have every poll return at once.
    if (revents & POLLOUT) roomLacking_.reset();
    if ((revents & POLLOUT) && flushOwed_) flush();
    if (revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) readSocket();
}

void X11Connection::flush() {
    flushOwed_ = room() < cost(kXcbQueue);
    if (!flushOwed_ && xcb_flush(connection_) <= 0) lost();
}

void X11Connection::flushIfRoom() {
    if (room() >= cost(kXcbQueue)) xcb_flush(connection_);
}

void X11Connection::lost() const {
    fatal("lost the connection to the X server");
}

}  // namespace toolbox
