#include "SecureMemory.h"

#include "SecureWipe.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <new>

namespace arkelo {

void *AllocateSecureMemory(size_t size)
{
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Both are refusals we can live with: an unprivileged process has a small lock limit,
    // and an older kernel may not know the advice. The keys work either way.
    (void)::mlock(memory, size);
#ifdef MADV_DONTDUMP
    (void)::madvise(memory, size, MADV_DONTDUMP);
#endif
    return memory;
}

void FreeSecureMemory(void *memory, size_t size)
{
    if (!memory)
        return;
    SecureWipe(memory, size);
    (void)::munlock(memory, size);
    ::munmap(memory, size);
}

void ForbidCoreDumps()
{
    // The limit alone is not enough: a core_pattern that pipes to a handler ignores it.
    const rlimit none{0, 0};
    (void)::setrlimit(RLIMIT_CORE, &none);
    (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace arkelo
