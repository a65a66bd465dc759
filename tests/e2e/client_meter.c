/* Loaded into barslide with LD_PRELOAD: from CLIENT_METER_AFTER_MS milliseconds after start
 * until exit, counts the allocations that barslide's own code makes (its Wayland host's module
 * and pixman's on its behalf included) apart from those of the libraries it talks through
 * (libwayland, xcb, ...), and the
 * pixels it copies from one buffer to another. Writes them to CLIENT_METER_LOG at exit as
 *   seconds S ours N libraries M copied_bytes B
 * With CLIENT_METER_TRACE set, each allocation of ours prints its backtrace on stderr. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pixman.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);

static double started, after;
static int trace;
static long ours, libraries;
static double copied;
static __thread int inside;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int counting(void) { return started > 0 && now() - started >= after; }

static int skipped(const char *object) {
    static const char *const passed[] = {"client_meter", "libc.so", "libstdc++", "libgcc_s", "libpixman"};
    for (size_t i = 0; i < sizeof passed / sizeof *passed; ++i)
        if (strstr(object, passed[i])) return 1;
    return 0;
}

/* Who asked: the first caller outside the C and C++ runtimes and pixman. */
static void attribute(void) {
    if (inside || !counting()) return;
    inside = 1;
    void *frames[32];
    const int count = backtrace(frames, 32);
    int library = 0;
    for (int i = 1; i < count; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname || skipped(info.dli_fname)) continue;
        /* The Wayland host's module is barslide's own code. */
        library = strstr(info.dli_fname, ".so") != NULL && !strstr(info.dli_fname, "wayland-host.so");
        break;
    }
    if (library)
        ++libraries;
    else {
        ++ours;
        if (trace) backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }
    inside = 0;
}

void *malloc(size_t size) {
    attribute();
    return __libc_malloc(size);
}
void *calloc(size_t n, size_t size) {
    attribute();
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t size) {
    attribute();
    return __libc_realloc(p, size);
}
void free(void *p) { __libc_free(p); }

void pixman_image_composite32(pixman_op_t op, pixman_image_t *src, pixman_image_t *mask, pixman_image_t *dest,
                              int32_t src_x, int32_t src_y, int32_t mask_x, int32_t mask_y, int32_t dest_x,
                              int32_t dest_y, int32_t width, int32_t height) {
    static void (*real)(pixman_op_t, pixman_image_t *, pixman_image_t *, pixman_image_t *, int32_t, int32_t,
                        int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    if (!real) real = dlsym(RTLD_NEXT, "pixman_image_composite32");
    if (op == PIXMAN_OP_SRC && counting()) copied += 4.0 * width * height;
    real(op, src, mask, dest, src_x, src_y, mask_x, mask_y, dest_x, dest_y, width, height);
}

pixman_bool_t pixman_blt(uint32_t *src_bits, uint32_t *dst_bits, int src_stride, int dst_stride, int src_bpp,
                         int dst_bpp, int src_x, int src_y, int dest_x, int dest_y, int width, int height) {
    static pixman_bool_t (*real)(uint32_t *, uint32_t *, int, int, int, int, int, int, int, int, int, int);
    if (!real) real = dlsym(RTLD_NEXT, "pixman_blt");
    if (counting()) copied += 4.0 * width * height;
    return real(src_bits, dst_bits, src_stride, dst_stride, src_bpp, dst_bpp, src_x, src_y, dest_x, dest_y, width,
                height);
}

__attribute__((constructor)) static void start(void) {
    void *warm[1];
    inside = 1;
    backtrace(warm, 1); /* loads the unwinder now, not inside a malloc */
    inside = 0;
    const char *ms = getenv("CLIENT_METER_AFTER_MS");
    after = ms ? atof(ms) / 1000 : 0;
    trace = getenv("CLIENT_METER_TRACE") != NULL;
    started = now();
}

__attribute__((destructor)) static void report(void) {
    const char *path = getenv("CLIENT_METER_LOG");
    FILE *log = path ? fopen(path, "w") : NULL;
    if (!log) return;
    const double seconds = now() - started - after;
    fprintf(log, "seconds %.3f ours %ld libraries %ld copied_bytes %.0f\n", seconds > 0 ? seconds : 0, ours,
            libraries, copied);
    fclose(log);
}
