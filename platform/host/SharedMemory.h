// Memory a display server maps too: a memfd of its own, mapped here for as long as this
// lives. The X11 host passes it to the server for MIT-SHM, the Wayland host makes wl_shm
// pools of it.
#pragma once

#include <cstddef>
#include <memory>

namespace toolbox {

class SharedMemory {
public:
    // Null when the system gives none.
    static std::unique_ptr<SharedMemory> make(size_t size);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Stays ours: whoever sends it on sends a copy, or lets the protocol library copy it.
    int fd() const { return fd_; }
    void* data() const { return data_; }
    size_t size() const { return size_; }

private:
    SharedMemory(int fd, void* data, size_t size) : fd_(fd), data_(data), size_(size) {}

    int fd_;
    void* data_;
    size_t size_;
};

}  // namespace toolbox
