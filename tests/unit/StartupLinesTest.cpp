// The line start-up on X11 prints for each cause of failure, as the user reads it (made
// printable, as every line on stderr is). The causes that need a server to happen are shown
// end to end in tests/e2e/test_hostile_start.sh.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/ErrorLine.h"
#include "host/x11/X11Connection.h"

namespace toolbox {
namespace {

// Leaves `screen` and `screens` at their defaults. The "connected" row expects a plain attempt(0)
// to give no line, so those defaults must not count as a missing screen.
ConnectionAttempt attempt(int error, std::string refusal = {}, int probe = 0, const char* malformed = nullptr) {
    ConnectionAttempt a;
    a.display = ":7";
    a.error = error;
    a.refusal = std::move(refusal);
    a.probe = probe;
    a.malformed = malformed;
    return a;
}

// Connected to a server of one screen, DISPLAY naming the screen xcb read as `screen`.
ConnectionAttempt onScreen(int screen) {
    // The error is 0, so only the screen number can produce a line. With one screen just 0 is
    // valid: 1 is past the last, -1 and INT32_MIN lie below the first.
    ConnectionAttempt a = attempt(0);
    a.screen = screen;
    a.screens = 1;
    return a;
}

struct ConnectionRow {
    const char* cause;
    ConnectionAttempt attempt;
    std::string line;
};

TEST(StartupLines, ConnectionCauses) {
    const std::string server = "the X server at DISPLAY=:7";
    // For XCB_CONN_ERROR a refusal text is quoted. Without one, a `probe` of ENOENT or
    // ECONNREFUSED asks whether the server runs, EACCES is spelled out, and 0 stands for a
    // hang-up. In the row with escapes each control character becomes one `?`, the lone 0x9B as
    // well as the two-byte C2 9B. Literals such as "\x9B" "31m" are split because a hex escape
    // would swallow the digits after it.
    const std::vector<ConnectionRow> rows{
        {"connected", attempt(0), ""},
        {"not a display name", attempt(XCB_CONN_CLOSED_PARSE_ERR),
         "cannot open the display: DISPLAY=:7 is not a valid display name"},
        {"no such screen", attempt(XCB_CONN_CLOSED_INVALID_SCREEN),
         "cannot open the display: DISPLAY=:7 names a screen the server lacks"},
        {"the one screen", onScreen(0), ""},
        {"screen -1 (also .4294967295)", onScreen(-1),
         "cannot open the display: DISPLAY=:7 names a screen the server lacks"},
        {"screen .2147483648", onScreen(INT32_MIN),
         "cannot open the display: DISPLAY=:7 names a screen the server lacks"},
        {"the screen after the last", onScreen(1),
         "cannot open the display: DISPLAY=:7 names a screen the server lacks"},
        {"out of memory", attempt(XCB_CONN_CLOSED_MEM_INSUFFICIENT), "cannot open " + server + ": out of memory"},
        {"other xcb error", attempt(XCB_CONN_CLOSED_EXT_NOTSUPPORTED),
         "cannot open " + server + ": the connection failed"},
        {"nothing listens", attempt(XCB_CONN_ERROR, "", ENOENT), "cannot reach " + server + " (is it running?)"},
        {"connection refused", attempt(XCB_CONN_ERROR, "", ECONNREFUSED),
         "cannot reach " + server + " (is it running?)"},
        {"socket not ours", attempt(XCB_CONN_ERROR, "", EACCES), "cannot reach " + server + ": Permission denied"},
        {"hang-up or empty refusal", attempt(XCB_CONN_ERROR, "", 0),
         server + " ended the connection during the handshake, giving no reason"},
        {"refused", attempt(XCB_CONN_ERROR, "Authorization required, but no authorization protocol specified"),
         server + " refused the connection: Authorization required, but no authorization protocol specified"},
        {"refused in UTF-8", attempt(XCB_CONN_ERROR, "Zugriff f\xC3\xBCr \xC4\x80\xC4\x9F verweigert"),
         server + " refused the connection: Zugriff f\xC3\xBCr \xC4\x80\xC4\x9F verweigert"},
        {"refused with escapes", attempt(XCB_CONN_ERROR, "No\x1B]0;owned\x07!\x1B[2J\x9B" "31m\xC2\x9B" "1m\x7F"),
         server + " refused the connection: No?]0;owned?!?[2J?31m?1m?"},
        {"refused at length", attempt(XCB_CONN_ERROR, std::string(300, 'x')),
         server + " refused the connection: " + std::string(255, 'x') + "..."},
        {"malformed setup", attempt(0, "", 0, "its screens run past its end"),
         server + " sent a connection setup that does not hold together: its screens run past its end"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cause);
        // Compared after both steps, so the rows cover the replaced bytes and the cut as well: 300
        // letters come out as 255 and "...".
        EXPECT_EQ(printable(connectionCause(row.attempt)), row.line);
    }
    EXPECT_EQ(silenceCause(":7", std::chrono::seconds(5)), server + " said nothing for 5 s");
}

class AuthorityFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/authority-XXXXXX";
        // A fatal failure in SetUp skips the test body; with dir_ left empty the rows would make
        // their files in the root directory.
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

// `make` is called only at the row's turn in the loop, which lets rows reuse a file name. An empty
// `fault` means the file is accepted.
struct AuthorityRow {
    const char* cause;
    std::function<std::string(const std::string& dir)> make;  // the file, made; its name
    std::string fault;                                         // after "...file NAME: it is "
};

// A check that opened the file in the ordinary way would hang on the first row, since opening a
// FIFO for reading waits for a writer.
TEST_F(AuthorityFiles, RefusedBeforeTheyAreRead) {
    // Sets a size without writing data, so that 2 GiB need not fill the disk. truncate creates no
    // file, hence the ofstream first. A fatal assertion cannot stand in a lambda that returns a
    // value.
    const auto sparse = [](const std::string& path, off_t size) {
        std::ofstream{path};
        EXPECT_EQ(truncate(path.c_str(), size), 0);
        return path;
    };
    // The limit is tried on both sides: 1048576 bytes pass, 1048577 do not. A missing file is no
    // fault, and of the two devices only /dev/null passes.
    const std::vector<AuthorityRow> rows{
        {"a FIFO", [](const std::string& d) { mkfifo((d + "/fifo").c_str(), 0600); return d + "/fifo"; },
         "a FIFO, not a regular file"},
        {"a directory", [](const std::string& d) { return d; }, "a directory, not a regular file"},
        {"a device", [](const std::string&) { return std::string("/dev/zero"); }, "a device, not a regular file"},
        {"the null device", [](const std::string&) { return std::string("/dev/null"); }, ""},
        {"2 GiB", [&](const std::string& d) { return sparse(d + "/big", off_t(2) << 30); },
         "2147483648 bytes, more than the 1 MiB an authority file may hold"},
        {"1 MiB and a byte", [&](const std::string& d) { return sparse(d + "/big", off_t(kLargestAuthorityFile) + 1); },
         "1048577 bytes, more than the 1 MiB an authority file may hold"},
        {"1 MiB", [&](const std::string& d) { return sparse(d + "/big", off_t(kLargestAuthorityFile)); }, ""},
        {"a few bytes", [&](const std::string& d) { return sparse(d + "/small", 60); }, ""},
        {"missing", [](const std::string& d) { return d + "/none"; }, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cause);
        const std::string file = row.make(dir_);
        setenv("XAUTHORITY", file.c_str(), 1);
        const std::string want = row.fault.empty() ? "" : "cannot use the X authority file " + file + ": it is " + row.fault;
        EXPECT_EQ(authorityFileFault(), want);
        // Three rows share this name, so each starts without it. Where a row made no such file,
        // remove just returns false.
        std::filesystem::remove(dir_ + "/big");
    }
    // XAUTHORITY set but empty names no file; unset, the file is ~/.Xauthority.
    setenv("XAUTHORITY", "", 1);
    EXPECT_EQ(authorityFileFault(), "");
    unsetenv("XAUTHORITY");
    setenv("HOME", dir_.c_str(), 1);
    // A missing file gives no fault, so only something refused, such as a FIFO, can show that the
    // path under HOME was looked at.
    mkfifo((dir_ + "/.Xauthority").c_str(), 0600);
    EXPECT_EQ(authorityFileFault(),
              "cannot use the X authority file " + dir_ + "/.Xauthority: it is a FIFO, not a regular file");
}

}  // namespace
}  // namespace toolbox
