#include "failing_allocations.h"

#include <cstdlib>
#include <new>

#include "aviutl2_fake_editor.h"

namespace {

long allowed = -1;  // negative: nothing fails
bool failed = false;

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

void* operator new(std::size_t size)
{
    if (allowed >= 0 && !InFakeHost()) {
        if (allowed == 0) {
            failed = true;
            throw std::bad_alloc();
        }
        --allowed;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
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
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
