// Memory whose last usable byte sits right before an inaccessible page, so
// that reading or writing one byte past the end faults at once.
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

class guarded_block {
public:
    explicit guarded_block(size_t bytes) {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
#else
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
        pages_ = (bytes + page - 1) / page * page + page;
#ifdef _WIN32
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, pages_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        if (base_ == nullptr || !VirtualProtect(base_ + pages_ - page, page, PAGE_NOACCESS, &old))
            throw std::runtime_error("VirtualAlloc failed");
#else
        void* mapped = mmap(nullptr, pages_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<uint8_t*>(mapped);
        if (mprotect(base_ + pages_ - page, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
#endif
        data_ = base_ + pages_ - page - bytes;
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
