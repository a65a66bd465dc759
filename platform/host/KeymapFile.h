// A keymap handed over as a file (a Wayland compositor's keymap event: a descriptor and the
// size it announces), read only as far as the file holds: what a compositor announces is its
// word, and a mapping that ran past the file's end would end the process with SIGBUS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace toolbox {

// No keymap is anywhere near this; a compositor that announces more is not believed.
constexpr uint32_t kLargestKeymap = 16u << 20;

// The `size` bytes the file `fd` holds from its start; nothing, with what is wrong in `cause`,
// when it holds fewer, is no file, or announces more than a keymap can be.
std::optional<std::string> readKeymapFile(int fd, uint32_t size, std::string& cause);

}  // namespace toolbox
