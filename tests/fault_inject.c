/* Fault injection for the program's tests, loaded with LD_PRELOAD: makes the
 * N-th call of malloc (calloc and posix_memalign counted with it), write or
 * fread fail, as a full memory, a failing device or a failing disk would.
 *   FAULT_MALLOC_AT=N  that allocation fails with ENOMEM
 *   FAULT_WRITE_AT=N   that write returns -1 with EIO
 *   FAULT_FREAD_AT=N   that fread delivers nothing, with EIO and the
 *                      stream's error indicator set
 * Counting starts at 1 with the first call after the library is loaded. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);

static long setting(const char* name) {
    const char* value = getenv(name);
    return value != NULL ? atol(value) : 0;
}

static long malloc_calls, write_calls, fread_calls;

void* malloc(size_t size) {
    static long at = -1;
    if (at < 0) at = setting("FAULT_MALLOC_AT");
    if (++malloc_calls == at) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    static long at = -1;
    if (at < 0) at = setting("FAULT_MALLOC_AT");
    if (++malloc_calls == at) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    static int (*real)(void**, size_t, size_t);
    static long at = -1;
    if (real == NULL) real = (int (*)(void**, size_t, size_t))dlsym(RTLD_NEXT, "posix_memalign");
    if (at < 0) at = setting("FAULT_MALLOC_AT");
    if (++malloc_calls == at) return ENOMEM;
    return real(block, alignment, size);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    static long at = -1;
    if (real == NULL) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (at < 0) at = setting("FAULT_WRITE_AT");
    if (++write_calls == at) {
        errno = EIO;
        return -1;
    }
    return real(fd, bytes, count);
}

size_t fread(void* buffer, size_t size, size_t count, FILE* file) {
    static size_t (*real)(void*, size_t, size_t, FILE*);
    static long at = -1;
    if (real == NULL) real = (size_t(*)(void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fread");
    if (at < 0) at = setting("FAULT_FREAD_AT");
    if (++fread_calls == at) {
        file->_flags |= 0x20; /* glibc's _IO_ERR_SEEN: what a failed read sets */
        errno = EIO;
        return 0;
    }
    return real(buffer, size, count, file);
}
