// The connection to the X server: opened with a reason for every way it can fail (the authority
// file looked at first, the server's refusal taken from what xcb writes, the setup checked before
// anything reads it, whether anything listens there at all), and the events read off it, kept in
// order, each told to the mechanisms that follow what the server says of their requests
// (X11PresentState, X11PutState). Its socket is one of the poller's descriptors, read once each
// time a poll finds it readable; every wait for the server is a wait on the poller.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <chrono>
#include <memory>
#include <vector>

#include "host/Host.h"
#include "host/Poller.h"
#include "host/x11/X11SpareSegments.h"

namespace toolbox {

// What an X server sent, read by the lengths inside it only where they stay within what came.
//
// The T at `at`, if all of it lies within `bytes`.
template <typename T>
std::optional<T> readAt(std::span<const uint8_t> bytes, size_t at) {
    if (at > bytes.size() || bytes.size() - at < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// All of a reply as xcb holds it: its 32 bytes, then `length` words more.
template <typename Reply>
std::span<const uint8_t> replyBytes(const Reply& reply) {
    return {reinterpret_cast<const uint8_t*>(&reply), 32 + size_t(reply.length) * 4};
}

// The X authority file xcb is about to read its cookie from (XAUTHORITY, else ~/.Xauthority),
// looked at before it is opened: a FIFO there would block the open for ever, and a file of
// gigabytes costs seconds of parsing for a cookie of a few bytes.
//
// Real files are a few kilobytes: an entry is a hundred bytes or so, and even years of
// forwarded displays leave a few thousand entries.
constexpr std::uintmax_t kLargestAuthorityFile = std::uintmax_t(1) << 20;

// Empty when xcb may read the file (a regular file of a sane size, or the null device), or
// there is none, which it takes as no cookie; otherwise why it may not, as a line to print.
std::string authorityFileFault();

// Whether anything accepts connections where xcb connects for a display name. xcb ends a
// connection the same way whether nothing listens there or the server hung up during the
// handshake; once a connection has failed, this tells the two apart, for the line that says
// why. (A server may come or go in between: the answer is about now.)
//
// 0 when a connection to where `display` names was accepted (and closed at once); otherwise
// the errno of the last try.
int probeDisplay(const char* display);

// The connection setup an X server sent, checked before anything reads it. xcb takes any
// status but "failed" and "authenticate" for success and walks the setup by the lengths inside
// it: a server that sends garbage would have us read past the end of what it sent.
//
// Null when the setup (all of it, as xcb holds it) holds together; otherwise what is wrong
// with it.
const char* setupFault(std::span<const uint8_t> setup);

// The line that says why the X server could not be had, from what was seen on the way: xcb's
// error, what the server gave as its reason, whether anything listens there at all.
struct ConnectionAttempt {
    std::string display;      // as DISPLAY names it
    int error = 0;            // xcb_connection_has_error
    std::string refusal;      // the reason the server gave for refusing us, as xcb wrote it
    int probe = 0;            // probeDisplay() afterwards: 0 when something accepts there
    const char* malformed = nullptr;  // setupFault() of the setup that came
    int screen = 0;           // the screen DISPLAY names, as xcb read it (negative past INT_MAX)
    int screens = 1;          // how many the setup that came holds
};

// Empty when the attempt succeeded.
std::string connectionCause(const ConnectionAttempt& attempt);

// For a server that has said nothing for `waited`.
std::string silenceCause(const std::string& display, std::chrono::seconds waited);

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
// A reply or an event, which xcb hands out in memory of its own.
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;
using XcbEvent = XcbReply<xcb_generic_event_t>;

class X11Connection {
public:
    // The display DISPLAY names, its socket watched by `poller`; null with the reason when it
    // cannot be reached.
    static std::unique_ptr<X11Connection> open(Poller& poller, std::string& cause);
    // Another connection to the same display, for events that should not wake the process
    // (Present's); null where the server takes no more.
    xcb_connection_t* openAnother() const;
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    int fd() const { return xcb_get_file_descriptor(connection_); }

    // The first event of an extension, or -1 when the server lacks it.
    int firstEvent(xcb_extension_t* extension) const;

    // The next event read: first those set aside as the poller read the socket, then those xcb
    // has read meanwhile. Never reads the socket itself. Null when there is none.
    XcbEvent nextEvent();
    // The shared memory pixels of another size let go of, for pixels made next.
    X11SpareSegments& spares() { return spares_; }

    // What the server's refusal of a request ends: the frames' way through Present (a pixmap
    // over shared memory is only ever presented), or MIT-SHM's puts.
    enum class Refusal : uint8_t { present, sharedPut };
    // The request numbered `sequence` went out: an error that answers it ends `ends`. An error
    // is known for the answer to a request by its sequence number, whatever opcode it names
    // (a proxy's or a broken server's may name any); one that answers none of these ends
    // neither. Kept here, not by the mechanisms, since only the connection sees every error
    // and every event in the order the server sent them, and so when the server is past a
    // request and no error can answer it any more.
    void refusalEnds(uint32_t sequence, Refusal ends);
    // What follows the server's word on one mechanism: told of every event and error as it is
    // read (by the poller or handed out), and of the refusal of a request it said was its own.
    class Listener {
    public:
        // True when `event` only told the listener what it follows: it is not kept for the
        // event loop.
        virtual bool heard(const xcb_generic_event_t& event) = 0;
        virtual void refused() = 0;

    protected:
        ~Listener() = default;
    };
    // `listener` hears what `ends` names from here on; null, nobody does.
    void listen(Refusal ends, Listener* listener) { listeners_[size_t(ends)] = listener; }

    Clock::duration patience() const { return patience_; }
    // Asks the server a question whose answer says it reads (silent() until then), unless one
    // is already unanswered.
    void ask() { ranOut(); }
    // When the server last answered such a question, if it has.
    std::optional<Instant> answered() const {
        (void)silent();
        return answered_;
    }
    // Until the server tells `window` is mapped (a window manager maps it when it has placed
    // it), or `patience` has passed: what is presented before then is lost.
    void awaitMapped(xcb_window_t window, Clock::duration patience);
    // The reply to the request numbered `sequence`; null when the server answered with an
    // error, or not within the patience.
    template <typename Reply>
    XcbReply<Reply> awaitReply(unsigned sequence) {
        return XcbReply<Reply>(static_cast<Reply*>(awaitReplyTo(sequence)));
    }
    // Whether the server took `request`, sent checked: its error (null when it took it), or
    // nothing when it did not answer within the patience.
    std::optional<XcbReply<xcb_generic_error_t>> awaitCheck(xcb_void_cookie_t request);

    // How long a wait for the server lasts: this many refreshes, of `interval` microseconds.
    static constexpr int kPatienceRefreshes = 60;
    void setRefreshInterval(int64_t interval);
    // The deadline of a wait for the server that begins now.
    Instant patienceFrom() const { return Clock::now() + patience_; }
    Poller& poller() const { return poller_; }

    // True from when the server was found not reading (a wait or a patience that ran out) until
    // it is heard from again (any event, or the answer to the question then asked): nothing is
    // sent to it meanwhile
    // but what needs no answer, since a server that reads nothing would block the writes.
    bool silent() const;
    // Sends what xcb holds, where the socket takes it now; otherwise it goes when the poller
    // finds the socket writable again. xcb's own flush waits in a poll of its own, which
    // hears no quit signal, for as long as a stopped server reads nothing.
    void flush();
    // As flush(), without ending the process on a broken connection: for the way out.
    void flushIfRoom();

    // xcb writes a request out at once, and waits until all of it is written, when its
    // queue cannot take it. A request of `bytes` is sent only once the socket takes it and
    // all xcb may hold besides, which this tells without a wait: false, and the request is
    // not to be sent, what it carried is owed, and the poller watches for the socket to take
    // more. A socket that has taken nothing more for the patience is a server that reads
    // nothing: silent() from then on.
    bool hasRoom(size_t bytes);
    // The most one request may carry for hasRoom to find room for it: a frame's pixels go
    // in requests of this size at most.
    size_t largestRequest() const;
    // Ends the process with one line on stderr, as when the X server goes away.
    [[noreturn]] void lost() const;

private:
    X11Connection(Poller& poller, xcb_connection_t* connection, int screen);

    Poller& poller_;
    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    Poller::Watch watch_;
    // Tells the listeners of `event`, and takes note of how far the server has come through
    // our requests: true when a listener took it as its own signal.
    bool saw(const xcb_generic_event_t& event);

    void* awaitReplyTo(unsigned sequence);
    // What the socket takes now without a write blocking: its send buffer less what waits
    // there for the server to read, as the kernel counts them.
    size_t room() const;
    size_t sendBuffer() const;
    // The socket's readiness the poller found.
    void ready(short revents);
    // One read of the socket, which the poller found readable: what it brings is set aside.
    void readSocket();
    // Sets aside the events xcb holds already, without reading.
    void takeQueued();
    void keep(XcbEvent event);

    // The server was found not reading: it is asked a question whose answer says it reads again.
    void ranOut();

    // Read but not yet handed out, from `next_` on; kept with its room.
    std::vector<XcbEvent> setAside_;
    size_t next_ = 0;
    std::array<Listener*, 2> listeners_{};
    // The requests refusalEnds() was told of, as runs of consecutive numbers of one kind (a
    // frame's region and present, its puts), oldest first, in a ring: a run is forgotten once
    // the server has told of a later request, or when the ring is full.
    struct Watched {
        uint32_t first, last;
        Refusal ends;
    };
    static constexpr size_t kWatchedMost = 256;
    std::array<Watched, kWatchedMost> watched_{};
    size_t watchedFirst_ = 0, watchedCount_ = 0;
    std::optional<Refusal> refusalOf(uint32_t sequence);
    X11SpareSegments spares_;
    Clock::duration patience_;
    // What xcb holds is to go once the socket takes it.
    bool flushOwed_ = false;
    // Since when hasRoom has found no room, until the poller finds the socket writable.
    std::optional<Instant> roomLacking_;
    // The question a wait that ran out asked; 0 when none is unanswered.
    mutable unsigned ping_ = 0;
    mutable std::optional<Instant> answered_;
};

}  // namespace toolbox
