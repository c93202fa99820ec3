#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint64_t kFnv1aBasis = 14695981039346656037ull;

// The 64-bit FNV-1a hash of the bytes, continuing from hash: a quick name for data, no protection against an
// adversary.
inline uint64_t Fnv1a(const void* data, size_t length, uint64_t hash = kFnv1aBasis)
{
    constexpr uint64_t kPrime = 1099511628211ull;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}
