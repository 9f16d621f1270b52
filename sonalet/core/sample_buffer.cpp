#include "sample_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace sonalet {

namespace {

// Below this, a buffer is a handful of pages: no advice is worth a system call.
constexpr qsizetype kHugePageThreshold = qsizetype{4} << 20;

}  // namespace

QByteArray newSampleBuffer(qsizetype size) {
    QByteArray buffer(size, Qt::Uninitialized);
#ifdef MADV_HUGEPAGE
    if (size >= kHugePageThreshold) {
        // Only the whole pages inside the buffer are advised: the bytes around it
        // belong to the allocator. The advice is a hint; refused, nothing changes.
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
        const uintptr_t first = (begin + page - 1) / page * page;
        const uintptr_t end = (begin + static_cast<uintptr_t>(size)) / page * page;
        if (end > first) {
            void* pages = reinterpret_cast<void*>(first);
            madvise(pages, end - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
            // The buffer is filled at once anyway: the pages are made in one call
            // rather than one fault at a time (where huge pages are short).
            madvise(pages, end - first, MADV_POPULATE_WRITE);
#endif
        }
    }
#endif
    return buffer;
}

}  // namespace sonalet
