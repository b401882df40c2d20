/*
 * Replaces the global operator new and delete so that tests can make allocations fail and measure
 * the bytes held. The other forms of new shown here end in the plain one, which first checks the
 * count set by FailingAllocations and then adds the block to a running total; the deletes take it
 * off again. AllocationPeak measures from that total. The state is shared and unlocked, so objects
 * of one kind must not overlap.
 */
#include "failing_allocations.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "aviutl2_fake_editor.h"
#include "fake_host.h"

namespace {

long allowed = -1;  // negative: nothing fails
bool failed = false;

// Bytes held through operator new, and the most since an AllocationPeak began.
long long held = 0;
long long peakBase = 0;
long long peak = 0;
bool measuring = false;

// The usable size is the same when a block is made and when it is freed, so the total balances
// without storing sizes.
void Held(void* block, long long sign)
{
    if (block == nullptr) {
        return;
    }
    held += sign * static_cast<long long>(malloc_usable_size(block));
    if (measuring && held > peak) {
        peak = held;
    }
}

}  // namespace

FailingAllocations::FailingAllocations(long successes)
{
    allowed = successes;
    failed = false;
}

FailingAllocations::~FailingAllocations()
{
    allowed = -1;
}

bool FailingAllocations::Failed() const
{
    return failed;
}

AllocationPeak::AllocationPeak()
{
    peakBase = held;
    peak = held;
    measuring = true;
}

AllocationPeak::~AllocationPeak()
{
    measuring = false;
}

long long AllocationPeak::Bytes() const
{
    return peak - peakBase;
}

void* operator new(std::size_t size)
{
    // Allocations inside the fakes use up none of the count. With 2 allowed, the third one from
    // elsewhere throws, and so do those after it.
    if (allowed >= 0 && !InFakeHost() && !InFakeAviUtl()) {
        if (allowed == 0) {
            failed = true;
            throw std::bad_alloc();
        }
        --allowed;
    }
    // operator new must not return null for size 0, which malloc(0) may do.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    Held(block, 1);
    return block;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

// What std::get_temporary_buffer asks for: the same, with null for a failure.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* block) noexcept
{
    Held(block, -1);
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    Held(block, -1);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    Held(block, -1);
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    Held(block, -1);
    std::free(block);
}
