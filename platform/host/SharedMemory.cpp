#include "host/SharedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace toolbox {

std::unique_ptr<SharedMemory> SharedMemory::make(size_t size) {
    // A limit on the size of files (ulimit -f) holds for this one too: past it, growing it
    // fails with EFBIG, answered as any shortage of memory is, and the signal that comes with
    // the failure by default would end the process with no line.
    struct sigaction ignored{};
    ignored.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignored, nullptr);
    const int fd = memfd_create("pixels", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* data = MAP_FAILED;
    if (ftruncate(fd, off_t(size)) == 0) data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        // The caller's line tells why.
        const int why = errno;
        close(fd);
        errno = why;
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(new SharedMemory(fd, data, size));
}

SharedMemory::~SharedMemory() {
    munmap(data_, size_);
    close(fd_);
}

}  // namespace toolbox
