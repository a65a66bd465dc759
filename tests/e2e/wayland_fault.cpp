// Makes the compositor report a protocol error, as a host with a fault in it would: asks for a
// buffer with a stride too small for its width, then waits on the connection as the host does,
// which is to end the process with the error's line. Ends with 3 if it does not.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "host/wayland/WaylandConnection.h"

int main() {
    std::string cause;
    toolbox::Poller poller;
    auto wayland = toolbox::WaylandConnection::open(poller, cause);
    if (!wayland) {
        std::fprintf(stderr, "%s\n", cause.c_str());
        return 2;
    }
    const int fd = memfd_create("wayland-fault", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 4096) != 0) return 2;
    wl_shm_pool* pool = wl_shm_create_pool(wayland->shm(), fd, 4096);
    wl_shm_pool_create_buffer(pool, 0, 32, 32, 4, WL_SHM_FORMAT_XRGB8888);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) wayland->wait(giveUp);
    return 3;
}
