#pragma once
// Counts calls of the global allocation functions, for tests that show a path allocates
// nothing. Linking this replaces the global operator new and delete of the test executable.
namespace qk::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since construction (or the last reset).
    long count() const;
    void reset();

private:
    long start_;
};

}  // namespace qk::test
