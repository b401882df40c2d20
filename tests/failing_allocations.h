// Allocation failures for the native tests: the test program replaces the
// global operator new, so that while one of these exists, the plug-in's
// allocations succeed a given number of times and then all fail with
// std::bad_alloc, as when memory runs out. What the fake editor allocates
// inside its own functions is the host's, and never fails.
#pragma once

struct FailingAllocations {
    explicit FailingAllocations(long successes);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Whether any allocation failed.
    bool Failed() const;
};

// The most bytes held at once, by the plug-in and the fake editor alike,
// above what was held when this was made, while it exists.
struct AllocationPeak {
    AllocationPeak();
    ~AllocationPeak();
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    long long Bytes() const;
};
