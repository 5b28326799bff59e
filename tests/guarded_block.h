// Memory against an inaccessible page: its first byte right after one, or
// its last byte right before one, so that reading or writing one byte
// outside it faults at once.
#ifndef GUARDED_BLOCK_H
#define GUARDED_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

enum class guard_side { before, after };

class guarded_block {
public:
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
            throw std::runtime_error("VirtualAlloc failed");
#else
        void* mapped = mmap(nullptr, pages_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<uint8_t*>(mapped);
        if (mprotect(base_, page, PROT_NONE) != 0 || mprotect(base_ + page + inside, page, PROT_NONE) != 0)
            throw std::runtime_error("mprotect failed");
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
    guarded_block(const guarded_block&) = delete;
    guarded_block& operator=(const guarded_block&) = delete;
    uint8_t* data() const { return data_; }

private:
    uint8_t* base_;
    size_t pages_;
    uint8_t* data_;
};

#endif
