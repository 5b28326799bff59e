// The library's platform layer: Windows, and everything POSIX (Linux, macOS).
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>

void pm_prepare_standard_streams() {
    // The C runtime opens every stream in text mode: CR LF for each LF
    // written, and reading stops at a 0x1A byte. Images are bytes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _fmode = _O_BINARY;
    // Nothing more: the runtime keeps descriptors 0 to 2 for the standard
    // streams whether or not a handle stands behind them, so a file opened
    // later never takes their place; and there is no SIGPIPE, a write to a
    // pipe without a reader simply fails.
}

// The CRT's wide argument vector, parsed as it parsed the narrow one; msvcrt
// exports it, and the mingw-w64 headers keep it to themselves.
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expand_wildcards, void* startup_info);

// A wide string as UTF-8 in new storage, or null.
static char* utf8_of(const wchar_t* wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return nullptr;
    char* text = static_cast<char*>(malloc(static_cast<size_t>(bytes)));
    if (text != nullptr && WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, bytes, nullptr, nullptr) != bytes) {
        free(text);
        text = nullptr;
    }
    return text;
}

// UTF-8 text of the given bytes (-1: up to and with its terminating zero) as
// UTF-16 in new storage, its length in *chars; null when it is no valid UTF-8.
static wchar_t* wide_of(const char* text, int bytes, int* chars_out = nullptr) {
    const int chars = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, bytes, nullptr, 0);
    if (chars <= 0) return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(malloc(static_cast<size_t>(chars) * sizeof(wchar_t)));
    if (wide != nullptr && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, bytes, wide, chars) != chars) {
        free(wide);
        wide = nullptr;
    }
    if (chars_out != nullptr) *chars_out = chars;
    return wide;
}

void pm_arguments_as_utf8(int argc, char* argv[]) {
    int wide_argc = 0;
    wchar_t** wide_argv = nullptr;
    wchar_t** wide_env = nullptr;
    int startup_info = 0;  // _startupinfo: a single int, the new-handler mode
    if (__wgetmainargs(&wide_argc, &wide_argv, &wide_env, 0, &startup_info) != 0 || wide_argc != argc) return;
    // The UTF-8 copies live as long as the process, as the CRT's own do.
    for (int i = 0; i < argc; ++i)
        if (char* text = utf8_of(wide_argv[i])) argv[i] = text;
}

FILE* pm_open_for_reading(const char* name) {
    wchar_t* wide = wide_of(name, -1);
    if (wide == nullptr) return fopen(name, "rb");  // not UTF-8: the ANSI bytes the CRT gave
    FILE* file = _wfopen(wide, L"rb");
    const int error = errno;
    free(wide);
    errno = error;
    return file;
}

FILE* pm_open_for_writing(const char* name) {
    wchar_t* wide = wide_of(name, -1);
    if (wide == nullptr) return fopen(name, "wb");
    FILE* file = _wfopen(wide, L"wb");
    const int error = errno;
    free(wide);
    errno = error;
    return file;
}

int pm_write_text(int fd, const char* text, size_t count) {
    // A console shows UTF-16; anything else (a pipe, a file) gets the bytes.
    const intptr_t handle = _get_osfhandle(fd);
    DWORD mode = 0;
    if (handle != -1 && handle != -2 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) &&
        count < 0x10000) {
        int chars = 0;
        wchar_t* wide = wide_of(text, static_cast<int>(count), &chars);
        if (wide != nullptr) {
            DWORD written = 0;
            const BOOL done = WriteConsoleW(reinterpret_cast<HANDLE>(handle), wide, static_cast<DWORD>(chars), &written,
                                            nullptr);
            free(wide);
            if (done) return 0;
        }
    }
    return pm_write_descriptor(fd, text, count);
}

// The cause of a failed WriteFile as an errno value. The C runtime's own
// translation loses the one that matters most: a pipe whose reader went
// away comes out of its _write as EINVAL.
static int errno_of_write_error(DWORD error) {
    switch (error) {
        case ERROR_NO_DATA:  // Windows: the reader closed its end
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED:  // wine: the same
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_ACCESS_DENIED:  // a handle not open for writing, or a file or share that refuses writes
            return EACCES;     // what the C runtime makes of it too
        default:
            return EIO;
    }
}

int pm_write_descriptor(int fd, const void* bytes, size_t count) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1 || handle == -2) return EBADF;  // -2: no handle behind the descriptor
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), at, chunk, &written, nullptr))
            return errno_of_write_error(GetLastError());
        if (written == 0) return EIO;
        at += written;
        count -= written;
    }
    return 0;
}

int pm_write_at(int fd, const void* bytes, size_t count, unsigned long long offset) {
    const intptr_t handle = _get_osfhandle(fd);
    if (handle == -1 || handle == -2) return EBADF;
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        // A synchronous handle writes at the offset the OVERLAPPED gives.
        OVERLAPPED place = {};
        place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), at, chunk, &written, &place))
            return errno_of_write_error(GetLastError());
        if (written == 0) return EIO;
        at += written;
        offset += written;
        count -= written;
    }
    return 0;
}

// The C runtime's descriptors are never non-blocking.
bool pm_wait_for_descriptor(int, bool) { return false; }

const char* pm_program_name_of(const char* path, const char* fallback) {
    static char name[MAX_PATH];
    if (path == nullptr) return fallback;
    const char* start = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    size_t length = strlen(start);
    if (length >= 4 && _stricmp(start + length - 4, ".exe") == 0) length -= 4;
    if (length == 0 || length >= sizeof name) return fallback;
    memcpy(name, start, length);
    name[length] = '\0';
    return name;
}

pm_stream_kind pm_stream_kind_of(FILE* file, long long* size) {
    struct _stati64 status;
    if (_fstati64(_fileno(file), &status) != 0) return PM_STREAM_UNKNOWN;
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) return PM_STREAM_DIRECTORY;
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return PM_STREAM_OTHER;
    *size = status.st_size;
    return PM_STREAM_REGULAR;
}

bool pm_is_directory(const char* path) {
    struct _stati64 status;
    wchar_t* wide = wide_of(path, -1);
    if (wide == nullptr) return _stati64(path, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFDIR;
    const bool directory = _wstati64(wide, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFDIR;
    free(wide);
    return directory;
}

void* pm_aligned_malloc(size_t size, size_t alignment) { return _aligned_malloc(size > 0 ? size : 1, alignment); }

void pm_aligned_free(void* block) { _aligned_free(block); }

#else

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(__wasi__)  // WASI has no signals: a write to a closed pipe fails with EPIPE
#include <csignal>
#endif

// A closed standard descriptor would be handed to the next file opened, so
// that "standard output" could silently become the input file, or reports
// could land in it. Each closed one is filled with /dev/null opened the wrong
// way round: reading a closed standard input, or writing a closed standard
// output or error, still fails as it would have, with EBADF.
static void occupy_closed_standard_descriptors() {
    const int access_for[3] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            const int opened = open("/dev/null", access_for[fd]);
            if (opened != -1 && opened != fd) close(opened);
        }
    }
}

void pm_prepare_standard_streams() {
    // POSIX streams make no difference between text and binary: nothing read
    // or written is translated.
    occupy_closed_standard_descriptors();
#if !defined(__wasi__)
    signal(SIGPIPE, SIG_IGN);
#endif
}

void pm_arguments_as_utf8(int, char*[]) {}

FILE* pm_open_for_reading(const char* name) { return fopen(name, "rb"); }
FILE* pm_open_for_writing(const char* name) { return fopen(name, "wb"); }

int pm_write_at(int fd, const void* bytes, size_t count, unsigned long long offset) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = pwrite(fd, at, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        at += n;
        offset += static_cast<unsigned long long>(n);
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int pm_write_text(int fd, const char* text, size_t count) { return pm_write_descriptor(fd, text, count); }

bool pm_wait_for_descriptor(int fd, bool for_writing) {
    pollfd watched = {fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int ready = poll(&watched, 1, -1);
        if (ready > 0) return true;  // ready, or an error or hang-up that the retried call reports
        if (ready < 0 && errno != EINTR) return false;
    }
}

int pm_write_descriptor(int fd, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = write(fd, at, count);
        if (n < 0 && errno == EINTR) continue;
        // A non-blocking descriptor, shared with whoever left it so: the
        // reader is slower than us, not gone.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && pm_wait_for_descriptor(fd, true)) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        at += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

const char* pm_program_name_of(const char* path, const char* fallback) {
    if (path == nullptr || *path == '\0') return fallback;
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) return path;
    return slash[1] != '\0' ? slash + 1 : fallback;
}

pm_stream_kind pm_stream_kind_of(FILE* file, long long* size) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) return PM_STREAM_UNKNOWN;
    if (S_ISDIR(status.st_mode)) return PM_STREAM_DIRECTORY;
    if (!S_ISREG(status.st_mode)) return PM_STREAM_OTHER;
    *size = static_cast<long long>(status.st_size);
    return PM_STREAM_REGULAR;
}

bool pm_is_directory(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

void* pm_aligned_malloc(size_t size, size_t alignment) {
    void* block = nullptr;
    const int error = posix_memalign(&block, alignment, size > 0 ? size : 1);
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    return block;
}

void pm_aligned_free(void* block) { free(block); }

#endif
