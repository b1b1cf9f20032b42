#pragma once

#include <cstdint>

// A counted array that it owns; holds the plane-pointer list.
template <typename T>
struct TOwnedArray {
    uint64_t count = 0;
    T* data = nullptr;

    TOwnedArray() = default;
    TOwnedArray(const TOwnedArray&) = delete;
    TOwnedArray& operator=(const TOwnedArray&) = delete;
    ~TOwnedArray() { delete[] data; }
};
