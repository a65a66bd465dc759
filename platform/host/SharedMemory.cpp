/*
 * Makes an anonymous memory file, maps it shared, and ties the descriptor and the mapping to one
 * object.
 */
#include "host/SharedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace toolbox {

std::unique_ptr<SharedMemory> SharedMemory::make(size_t size) {
    const int fd = memfd_create("pixels", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* data = MAP_FAILED;
    // A new memfd has length zero, and touching mapped pages beyond its end raises SIGBUS.
    if (ftruncate(fd, off_t(size)) == 0) data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(new SharedMemory(fd, data, size));
}

SharedMemory::~SharedMemory() {
    munmap(data_, size_);
    close(fd_);
}

}  // namespace toolbox
