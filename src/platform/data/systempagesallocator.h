#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/mman.h>

// Memory for the large arrays of a long read or sort straight from the system's pages, given
// back to the system whole when freed. malloc keeps what a thread frees in that thread's arena
// for later, and a sort of a million rows on threads of its own would leave tens of megabytes
// of freed room there that nothing reuses (malloc_trim leaves the top of a thread's arena).
// Arrays below 64 KB use the heap as usual; those of 2 MB and more ask for huge pages, which
// a fresh mapping otherwise pays for in page faults and the sort's random reads in TLB misses.
template <typename T> class SystemPagesAllocator {
public:
    using value_type = T;

    SystemPagesAllocator() = default;
    template <typename U> SystemPagesAllocator(const SystemPagesAllocator<U> &) noexcept {}

    T *allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < mappedFrom)
            return std::allocator<T>().allocate(count);
        void *pages =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        if (bytes >= hugePageBytes)
            madvise(pages, bytes, MADV_HUGEPAGE);
        return static_cast<T *>(pages);
    }

    void deallocate(T *items, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < mappedFrom)
            std::allocator<T>().deallocate(items, count);
        else
            munmap(items, bytes);
    }

    template <typename U> bool operator==(const SystemPagesAllocator<U> &) const noexcept
    {
        return true;
    }

private:
    static constexpr std::size_t mappedFrom = std::size_t(64) << 10;
    static constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
};

template <typename T> using SystemPagesVector = std::vector<T, SystemPagesAllocator<T>>;
using SystemPagesBytes =
    std::basic_string<char, std::char_traits<char>, SystemPagesAllocator<char>>;
