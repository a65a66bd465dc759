/* Loaded into barslide with LD_PRELOAD: the X server seems slow to let go of the program's
 * pixels. Each event that tells the program the server is done with them (MIT-SHM's put
 * completion, Present's IdleNotify) reaches the program HELD_MS milliseconds (100 unless told)
 * after xcb read it, and every event behind it waits its turn, as from a slow server. The
 * pixels each put or present reads are checksummed when it is sent and again when its event
 * reaches the program: a program that drew into them meanwhile changed what the server may
 * still have been reading. Keeps in HELD_LOG, written anew after each check (the program may
 * end with _Exit),
 *   held H checked N changed M presents P puts Q
 * and a line for each of the first changes. With HELD_HIDE_PRESENT set (not empty), the server
 * seems to lack the Present extension. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

enum { kMax = 256, kRects = 64 };

struct Segment {
    uint32_t id;
    const uint8_t* data;
    size_t size;
};
struct Pixmap {
    uint32_t id, segment, width;
};
struct Region {
    uint32_t id, count;
    xcb_rectangle_t rects[kRects];
};
/* What a put or a present reads: rectangles of a segment whose rows are `stride` bytes. */
struct Read {
    int present; /* 1: keyed by the present's serial; 0: by the put's request number */
    uint32_t key, segment, stride, count;
    xcb_rectangle_t rects[kRects];
    uint64_t sum;
};
struct Held {
    xcb_generic_event_t* event;
    double due;
};

static struct Segment segments[kMax];
static struct Pixmap pixmaps[kMax];
static struct Region regions[kMax];
static struct Read reads[kMax];
static struct Held held[4096];
static int segmentCount, pixmapCount, regionCount, readCount, heldHead, heldTail;
static long heldEvents, checked, changed, presentsSent, putsSent;
static char changes[2048];
static double holdSeconds = 0.1;
static xcb_connection_t* connection;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static const struct Segment* segmentOf(uint32_t id) {
    for (int i = 0; i < segmentCount; i++)
        if (segments[i].id == id) return &segments[i];
    return NULL;
}

static void addSegment(uint32_t id, const void* data, size_t size) {
    if (data == MAP_FAILED || data == (void*)-1 || segmentCount == kMax) return;
    segments[segmentCount++] = (struct Segment){id, data, size};
}

static uint64_t checksum(const struct Read* r) {
    const struct Segment* s = segmentOf(r->segment);
    uint64_t h = 1469598103934665603ull;
    if (!s) return 0;
    for (uint32_t k = 0; k < r->count; k++)
        for (int y = r->rects[k].y; y < r->rects[k].y + r->rects[k].height; y++) {
            size_t at = (size_t)y * r->stride + (size_t)r->rects[k].x * 4, n = (size_t)r->rects[k].width * 4;
            if (at + n > s->size) return 0;
            for (size_t i = 0; i < n; i++) h = (h ^ s->data[at + i]) * 1099511628211ull;
        }
    return h;
}

static void record(struct Read r) {
    r.sum = checksum(&r);
    if (r.present)
        presentsSent++;
    else
        putsSent++;
    if (readCount == kMax) memmove(reads, reads + 1, sizeof reads[0] * --readCount);
    reads[readCount++] = r;
}

/* Written beside the log and renamed over it: a test reading the log while the program runs
   finds the last report whole, never one cut short by the next. */
static void report(void) {
    const char* path = getenv("HELD_LOG");
    char next[4096];
    if (!path || snprintf(next, sizeof next, "%s.next", path) >= (int)sizeof next) return;
    FILE* log = fopen(next, "w");
    if (!log) return;
    fprintf(log, "held %ld checked %ld changed %ld presents %ld puts %ld\n%s", heldEvents, checked, changed, presentsSent,
            putsSent, changes);
    if (fclose(log) == 0) rename(next, path);
}

/* The server says it is done with the reads up to `key`: they must read what was sent. */
static void verify(int present, uint32_t key) {
    int kept = 0;
    for (int i = 0; i < readCount; i++) {
        struct Read* r = &reads[i];
        if (r->present != present || (int32_t)(key - r->key) < 0) {
            reads[kept++] = *r;
            continue;
        }
        checked++;
        if (checksum(r) != r->sum) {
            changed++;
            size_t used = strlen(changes);
            if (used < sizeof changes - 100)
                snprintf(changes + used, sizeof changes - used, "%s %u: pixels at %d,%d %ux%u changed before the server let go\n",
                         present ? "present" : "put", r->key, r->rects[0].x, r->rects[0].y, r->rects[0].width,
                         r->rects[0].height);
        }
    }
    readCount = kept;
    report();
}

static uint8_t presentOpcode(void) {
    static const xcb_query_extension_reply_t* data;
    if (!data && connection) data = REAL(xcb_get_extension_data)(connection, &xcb_present_id);
    return data && data->present ? data->major_opcode : 0;
}

static int shmCompletion(void) {
    static const xcb_query_extension_reply_t* data;
    if (!data && connection) data = REAL(xcb_get_extension_data)(connection, &xcb_shm_id);
    return data && data->present ? data->first_event + XCB_SHM_COMPLETION : -1;
}

/* True for an event that lets the program draw into pixels again; checks them. */
static int releases(const xcb_generic_event_t* e, int check) {
    if ((e->response_type & 0x7F) == shmCompletion()) {
        if (check) verify(0, e->full_sequence);
        return 1;
    }
    const xcb_present_idle_notify_event_t* idle = (const void*)e;
    if (e->response_type == XCB_GE_GENERIC && presentOpcode() && idle->extension == presentOpcode() &&
        idle->event_type == XCB_PRESENT_IDLE_NOTIFY) {
        if (check) verify(1, idle->serial);
        return 1;
    }
    return 0;
}

static void hold(xcb_generic_event_t* e) {
    int release = releases(e, 0);
    heldEvents += release;
    held[heldTail % 4096] = (struct Held){e, now() + (release ? holdSeconds : 0)};
    heldTail++;
}

/* The first event in line, once its time has come. */
static xcb_generic_event_t* release(void) {
    if (heldHead == heldTail || held[heldHead % 4096].due > now()) return NULL;
    xcb_generic_event_t* e = held[heldHead++ % 4096].event;
    releases(e, 1);
    return e;
}

static xcb_generic_event_t* next(xcb_generic_event_t* (*source)(xcb_connection_t*), xcb_connection_t* c) {
    connection = c;
    xcb_generic_event_t* e;
    while (heldTail - heldHead < 4096 && (e = source(c))) hold(e);
    return release();
}

xcb_generic_event_t* xcb_poll_for_event(xcb_connection_t* c) { return next(REAL(xcb_poll_for_event), c); }

xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* c) {
    return next(REAL(xcb_poll_for_queued_event), c);
}

xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* c) {
    for (;;) {
        xcb_generic_event_t* e = next(REAL(xcb_poll_for_event), c);
        if (e) return e;
        if (heldHead == heldTail) {
            if (!(e = REAL(xcb_wait_for_event)(c))) return NULL;
            hold(e);
        } else {
            usleep(2000);
        }
    }
}

/* The program's own waits (more than one descriptor; xcb's has one, and takes a timeout for
 * a broken connection) end when the first held event is due. */
static int cap(int timeoutMs, nfds_t n) {
    if (n < 2 || heldHead == heldTail) return timeoutMs;
    int due = (int)((held[heldHead % 4096].due - now()) * 1000) + 1;
    if (due < 0) due = 0;
    return timeoutMs < 0 || due < timeoutMs ? due : timeoutMs;
}

int poll(struct pollfd* fds, nfds_t n, int timeoutMs) { return REAL(poll)(fds, n, cap(timeoutMs, n)); }

int ppoll(struct pollfd* fds, nfds_t n, const struct timespec* timeout, const sigset_t* mask) {
    int ms = timeout ? (int)(timeout->tv_sec * 1000 + timeout->tv_nsec / 1000000) : -1;
    int capped = cap(ms, n);
    if (capped == ms) return REAL(ppoll)(fds, n, timeout, mask);
    struct timespec t = {capped / 1000, (long)(capped % 1000) * 1000000};
    return REAL(ppoll)(fds, n, &t, mask);
}

const xcb_query_extension_reply_t* xcb_get_extension_data(xcb_connection_t* c, xcb_extension_t* ext) {
    static xcb_query_extension_reply_t absent;
    connection = c;
    const char* hide = getenv("HELD_HIDE_PRESENT");
    if (ext == &xcb_present_id && hide && *hide) return &absent;
    return REAL(xcb_get_extension_data)(c, ext);
}

xcb_void_cookie_t xcb_shm_attach_fd_checked(xcb_connection_t* c, xcb_shm_seg_t seg, int32_t fd, uint8_t ro) {
    struct stat st;
    if (fstat(fd, &st) == 0) addSegment(seg, mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0), (size_t)st.st_size);
    return REAL(xcb_shm_attach_fd_checked)(c, seg, fd, ro);
}

xcb_void_cookie_t xcb_shm_attach_checked(xcb_connection_t* c, xcb_shm_seg_t seg, uint32_t shmid, uint8_t ro) {
    struct shmid_ds ds;
    if (shmctl((int)shmid, IPC_STAT, &ds) == 0) addSegment(seg, shmat((int)shmid, NULL, SHM_RDONLY), ds.shm_segsz);
    return REAL(xcb_shm_attach_checked)(c, seg, shmid, ro);
}

xcb_void_cookie_t xcb_shm_create_pixmap(xcb_connection_t* c, xcb_pixmap_t pid, xcb_drawable_t d, uint16_t w,
                                        uint16_t h, uint8_t depth, xcb_shm_seg_t seg, uint32_t offset) {
    if (pixmapCount < kMax) pixmaps[pixmapCount++] = (struct Pixmap){pid, seg, w};
    return REAL(xcb_shm_create_pixmap)(c, pid, d, w, h, depth, seg, offset);
}

xcb_void_cookie_t xcb_xfixes_set_region(xcb_connection_t* c, xcb_xfixes_region_t region, uint32_t n,
                                        const xcb_rectangle_t* rects) {
    struct Region* r = NULL;
    for (int i = 0; i < regionCount && !r; i++)
        if (regions[i].id == region) r = &regions[i];
    if (!r && regionCount < kMax) r = &regions[regionCount++];
    if (r) {
        r->id = region;
        r->count = n < kRects ? n : kRects;
        memcpy(r->rects, rects, sizeof rects[0] * r->count);
    }
    return REAL(xcb_xfixes_set_region)(c, region, n, rects);
}

xcb_void_cookie_t xcb_present_pixmap(xcb_connection_t* c, xcb_window_t window, xcb_pixmap_t pixmap, uint32_t serial,
                                     xcb_xfixes_region_t valid, xcb_xfixes_region_t update, int16_t x_off,
                                     int16_t y_off, xcb_randr_crtc_t crtc, xcb_sync_fence_t wait_fence,
                                     xcb_sync_fence_t idle_fence, uint32_t options, uint64_t target_msc,
                                     uint64_t divisor, uint64_t remainder, uint32_t notifies_len,
                                     const xcb_present_notify_t* notifies) {
    for (int p = 0; p < pixmapCount; p++) {
        if (pixmaps[p].id != pixmap) continue;
        for (int i = 0; i < regionCount; i++) {
            if (regions[i].id != update) continue;
            struct Read r = {1, serial, pixmaps[p].segment, pixmaps[p].width * 4, regions[i].count, {{0}}, 0};
            memcpy(r.rects, regions[i].rects, sizeof r.rects[0] * r.count);
            record(r);
        }
    }
    return REAL(xcb_present_pixmap)(c, window, pixmap, serial, valid, update, x_off, y_off, crtc, wait_fence,
                                    idle_fence, options, target_msc, divisor, remainder, notifies_len, notifies);
}

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t d, xcb_gcontext_t gc, uint16_t total_width,
                                    uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
                                    uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth, uint8_t format,
                                    uint8_t send_event, xcb_shm_seg_t seg, uint32_t offset) {
    xcb_void_cookie_t cookie = REAL(xcb_shm_put_image)(c, d, gc, total_width, total_height, src_x, src_y, src_width,
                                                       src_height, dst_x, dst_y, depth, format, send_event, seg, offset);
    struct Read r = {0, cookie.sequence, seg, (uint32_t)total_width * 4, 1,
                     {{(int16_t)src_x, (int16_t)src_y, src_width, src_height}}, 0};
    record(r);
    return cookie;
}

__attribute__((constructor)) static void start(void) {
    const char* ms = getenv("HELD_MS");
    if (ms) holdSeconds = atof(ms) / 1000.0;
}
