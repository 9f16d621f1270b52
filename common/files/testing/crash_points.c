/* For tests: a program killed before each of its file steps in turn, preloaded into it
   (LD_PRELOAD). A step is a call that changes a file whose name holds CRASH_WATCH: an open
   for writing, a rename, a link, an unlink, and a write, truncation or sync on a descriptor
   opened on such a file, made by the program's main thread (a sweep that a program runs on a
   thread of its own beside its save, which only removes what dead writers left, takes steps at
   moments of its own, which would change the count from one run to the next).
     CRASH_WATCH   a piece of a file name
     CRASH_LOG     a file each step is appended to as one line, to count the steps
     CRASH_AT      K: the program kills itself (SIGKILL) just before its K-th step
     NO_NOREPLACE  1: renameat2() with flags answers EINVAL, as some network file systems do
     NO_LINKS      1: as NO_NOREPLACE, and link()/linkat() answer EPERM, as file systems
                   without hard links do */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#define MOST_FDS 4096
#define WRITES (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)

static unsigned char watchedFd[MOST_FDS];
static long steps;

static void* real(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

static int isSet(const char* variable) {
    const char* value = getenv(variable);
    return value && strcmp(value, "1") == 0;
}

static int watched(const char* name) {
    const char* watch = getenv("CRASH_WATCH");
    return watch && *watch && name && strstr(name, watch);
}

static void step(const char* what, const char* name) {
    if (gettid() != getpid()) {
        return;
    }
    ++steps;
    const char* log = getenv("CRASH_LOG");
    if (log) {
        int (*realOpen)(const char*, int, ...) = real("open");
        ssize_t (*realWrite)(int, const void*, size_t) = real("write");
        int (*realClose)(int) = real("close");
        const int fd = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char line[512];
            const int n = snprintf(line, sizeof line, "%ld %s %s\n", steps, what, name);
            realWrite(fd, line, n > 0 && n < (int)sizeof line ? (size_t)n : sizeof line - 1);
            realClose(fd);
        }
    }
    const char* at = getenv("CRASH_AT");
    if (at && atol(at) == steps) {
        raise(SIGKILL);
    }
}

static void fdStep(int fd, const char* what) {
    if (fd >= 0 && fd < MOST_FDS && watchedFd[fd]) {
        step(what, "(descriptor)");
    }
}

static void noteFd(int fd, const char* name) {
    if (fd >= 0 && fd < MOST_FDS) {
        watchedFd[fd] = (unsigned char)watched(name);
    }
}

static mode_t modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
}

#define OPEN_LIKE(fn)                                   \
    int fn(const char* name, int flags, ...) {          \
        va_list args;                                   \
        va_start(args, flags);                          \
        const mode_t mode = modeOf(flags, args);        \
        va_end(args);                                   \
        if ((flags & WRITES) && watched(name)) {        \
            step(#fn, name);                            \
        }                                               \
        int (*next)(const char*, int, ...) = real(#fn); \
        const int fd = next(name, flags, mode);         \
        noteFd(fd, name);                               \
        return fd;                                      \
    }
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(fn)                                      \
    int fn(int dir, const char* name, int flags, ...) {      \
        va_list args;                                        \
        va_start(args, flags);                               \
        const mode_t mode = modeOf(flags, args);             \
        va_end(args);                                        \
        if ((flags & WRITES) && watched(name)) {             \
            step(#fn, name);                                 \
        }                                                    \
        int (*next)(int, const char*, int, ...) = real(#fn); \
        const int fd = next(dir, name, flags, mode);         \
        noteFd(fd, name);                                    \
        return fd;                                           \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

int creat(const char* name, mode_t mode) {
    return open(name, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    if (watched(from) || watched(to)) {
        step("rename", to);
    }
    if (flags != 0 && (isSet("NO_NOREPLACE") || isSet("NO_LINKS"))) {
        errno = EINVAL;
        return -1;
    }
    int (*next)(int, const char*, int, const char*, unsigned) = real("renameat2");
    return next(fromDir, from, toDir, to, flags);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    return renameat2(fromDir, from, toDir, to, 0);
}
int rename(const char* from, const char* to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    if (watched(from) || watched(to)) {
        step("link", to);
    }
    if (isSet("NO_LINKS")) {
        errno = EPERM;
        return -1;
    }
    int (*next)(int, const char*, int, const char*, int) = real("linkat");
    return next(fromDir, from, toDir, to, flags);
}
int link(const char* from, const char* to) {
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int unlinkat(int dir, const char* name, int flags) {
    if (watched(name)) {
        step("unlink", name);
    }
    int (*next)(int, const char*, int) = real("unlinkat");
    return next(dir, name, flags);
}
int unlink(const char* name) {
    return unlinkat(AT_FDCWD, name, 0);
}

ssize_t write(int fd, const void* bytes, size_t size) {
    fdStep(fd, "write");
    ssize_t (*next)(int, const void*, size_t) = real("write");
    return next(fd, bytes, size);
}
ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
    fdStep(fd, "pwrite");
    ssize_t (*next)(int, const void*, size_t, off_t) = real("pwrite");
    return next(fd, bytes, size, at);
}
ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t at) {
    fdStep(fd, "pwrite");
    ssize_t (*next)(int, const void*, size_t, off64_t) = real("pwrite64");
    return next(fd, bytes, size, at);
}
int ftruncate(int fd, off_t size) {
    fdStep(fd, "ftruncate");
    int (*next)(int, off_t) = real("ftruncate");
    return next(fd, size);
}
int ftruncate64(int fd, off64_t size) {
    fdStep(fd, "ftruncate");
    int (*next)(int, off64_t) = real("ftruncate64");
    return next(fd, size);
}
int fsync(int fd) {
    fdStep(fd, "fsync");
    int (*next)(int) = real("fsync");
    return next(fd);
}
int fdatasync(int fd) {
    fdStep(fd, "fdatasync");
    int (*next)(int) = real("fdatasync");
    return next(fd);
}
int close(int fd) {
    if (fd >= 0 && fd < MOST_FDS) {
        watchedFd[fd] = 0;
    }
    int (*next)(int) = real("close");
    return next(fd);
}
