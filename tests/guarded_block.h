// Memory against an inaccessible page: its first byte right after one, or
// its last byte right before one, so that reading or writing one byte
// outside it faults at once. WebAssembly has no inaccessible pages: there
// the block lies between bytes of a known pattern, and a write outside it
// ends the test when the block is released (a read outside goes unseen).
#ifndef GUARDED_BLOCK_H
#define GUARDED_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#elif defined(__wasm__)
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

enum class guard_side { before, after };

class guarded_block {
public:
#if defined(__wasm__)
    explicit guarded_block(size_t bytes, guard_side = guard_side::after) : bytes_(bytes) {
        base_ = static_cast<uint8_t*>(malloc(bytes + 2 * margin));
        if (base_ == nullptr) fail("out of memory");
        memset(base_, pattern, bytes + 2 * margin);
        data_ = base_ + margin;
    }
    ~guarded_block() {
        for (size_t i = 0; i < margin; ++i)
            if (base_[i] != pattern || data_[bytes_ + i] != pattern) fail("written outside the block");
        free(base_);
    }
#else
    explicit guarded_block(size_t bytes, guard_side side = guard_side::after) {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
#else
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
        // A guard page on each side of the pages that hold the block.
        const size_t inside = (bytes + page - 1) / page * page;
        pages_ = inside + 2 * page;
#ifdef _WIN32
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, pages_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        if (base_ == nullptr || !VirtualProtect(base_, page, PAGE_NOACCESS, &old) ||
            !VirtualProtect(base_ + page + inside, page, PAGE_NOACCESS, &old))
            fail("VirtualAlloc failed");
#else
        void* mapped = mmap(nullptr, pages_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) fail("mmap failed");
        base_ = static_cast<uint8_t*>(mapped);
        if (mprotect(base_, page, PROT_NONE) != 0 || mprotect(base_ + page + inside, page, PROT_NONE) != 0)
            fail("mprotect failed");
#endif
        data_ = side == guard_side::before ? base_ + page : base_ + page + inside - bytes;
    }
    ~guarded_block() {
#ifdef _WIN32
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, pages_);
#endif
    }
#endif
    guarded_block(const guarded_block&) = delete;
    guarded_block& operator=(const guarded_block&) = delete;
    uint8_t* data() const { return data_; }

private:
    [[noreturn]] static void fail(const char* what) {
        fprintf(stderr, "guarded_block: %s\n", what);
        abort();
    }
#if defined(__wasm__)
    static const size_t margin = 256;
    static const uint8_t pattern = 0xA5;
    size_t bytes_;
#else
    size_t pages_;
#endif
    uint8_t* base_;
    uint8_t* data_;
};

#endif
