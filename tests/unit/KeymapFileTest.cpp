// A keymap file is read as far as it holds and no further, whatever size the compositor
// announces with it (a mapping of the announced size over a shorter file ended the process
// with SIGBUS).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/Keyboard.h"

namespace toolbox {
namespace {

// A descriptor closed with the test.
struct Fd {
    int fd;
    ~Fd() { close(fd); }
};

Fd fileHolding(const std::string& bytes) {
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    return Fd{fd};
}

struct Row {
    const char* file;
    std::string holds;
    uint32_t announced;
    std::optional<std::string> text;
    std::string cause;
};

TEST(KeymapFile, ReadOnlyAsFarAsTheFileHolds) {
    const std::string keymap = "xkb_keymap { };";
    const std::vector<Row> rows{
        {"as announced", keymap + '\0', uint32_t(keymap.size() + 1), keymap + '\0', ""},
        {"longer than announced", keymap + "garbage", uint32_t(keymap.size()), keymap, ""},
        {"announced empty", keymap, 0, "", ""},
        {"12 B for 1 MiB", std::string(12, 'k'), 1u << 20, std::nullopt,
         "its file holds 12 of the 1048576 bytes it announces"},
        {"1 B for 4 GiB", "k", 0xFFFFFFFF, std::nullopt, "it announces 4294967295 bytes, more than a keymap holds"},
        // The largest a keymap may be is taken; a byte more is not.
        {"16 MiB", std::string(16u << 20, 'k'), 16u << 20, std::string(16u << 20, 'k'), ""},
        {"16 MiB and 1 B", std::string((16u << 20) + 1, 'k'), (16u << 20) + 1, std::nullopt,
         "it announces 16777217 bytes, more than a keymap holds"},
        {"empty for 1 B", "", 1, std::nullopt, "its file holds 0 of the 1 bytes it announces"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const Fd file = fileHolding(row.holds);
        std::string cause;
        const auto text = readKeymapFile(file.fd, row.announced, cause);
        // Compared, not printed: a keymap may be megabytes long.
        ASSERT_EQ(text.has_value(), row.text.has_value());
        if (text) {
            EXPECT_TRUE(*text == *row.text) << "read " << text->size() << " bytes";
        }
        EXPECT_EQ(cause, row.cause);
    }
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Fd reader{ends[0]}, writer{ends[1]};
    ASSERT_EQ(write(writer.fd, "k", 1), 1);
    std::string cause;
    EXPECT_EQ(readKeymapFile(reader.fd, 1, cause), std::nullopt);
    EXPECT_EQ(cause, "it comes in no file");
}

}  // namespace
}  // namespace toolbox
