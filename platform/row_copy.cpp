// SPDX-License-Identifier: GPL-3.0-or-later
// The row-copy kernels. Each picks its AVX2 form at run time, where the processor has it.
#include "platform/row_copy.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// One row of 32 bytes or more: one piece, then pieces stored on whole 32-byte lines of the
// destination for a long row, the last piece overlapping the one before.
__attribute__((target("avx2"), always_inline)) inline void copyRowAvx2(std::uint8_t* dst, const std::uint8_t* src,
                                                                       std::size_t n) {
    std::size_t i = 0;
    if (n >= 128) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
        i = 32 - (reinterpret_cast<std::uintptr_t>(dst) & 31);
        for (; i + 64 <= n; i += 64) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
            _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
        }
        for (; i + 32 <= n; i += 32)
            _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    }
    for (; i + 32 <= n; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    if (i < n)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 32)));
}
// Copies `rows` rows of n bytes, stepping from row to row by the steps given; no destination
// row overlaps a source row that is still to be read. Long rows (280 to 640 bytes) and the
// tiles' (40 or 80) go in 32-byte pieces, the last one overlapping the one before, all in one
// loop, much faster than a call per row, where the processor has AVX2.
__attribute__((target("avx2"))) void copyRowsAvx2(std::uint8_t* dst, std::ptrdiff_t dstStep, const std::uint8_t* src,
                                                  std::ptrdiff_t srcStep, std::size_t n, int rows) {
    // A tile's rows of 33 to 48 bytes: one piece and a short tail.
    if (n > 32 && n <= 48) {
        for (int r = 0; r < rows; ++r, dst += dstStep, src += srcStep) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
            if (n <= 40)
                std::memcpy(dst + n - 8, src + n - 8, 8);
            else
                std::memcpy(dst + n - 16, src + n - 16, 16);
        }
        return;
    }
    for (int r = 0; r < rows; ++r, dst += dstStep, src += srcStep) copyRowAvx2(dst, src, n);
}
// Moves rows onto the rows d away (rowStep is one row up or down the surface, the way the part
// moves), rows d apart in a chain: each row goes onto the one it was read for, and the row that
// was moved from there follows at once, while those lines are still in the first-level cache.
// Row after row through the whole part, a row's lines were read d rows earlier and had often
// been evicted by the time they were written over.
__attribute__((target("avx2"))) void moveRowChainsAvx2(std::uint8_t* dst, const std::uint8_t* src,
                                                       std::ptrdiff_t rowStep, int d, std::size_t n, int rows) {
    const std::ptrdiff_t chainStep = rowStep * d;
    for (int j = 0; j < d && j < rows; ++j) {
        std::uint8_t* to = dst + rowStep * j;
        const std::uint8_t* from = src + rowStep * j;
        for (int r = j; r < rows; r += d, to += chainStep, from += chainStep) copyRowAvx2(to, from, n);
    }
}
// The same for rows moved within themselves by 32 bytes or more: towards their start front to
// back, towards their end back to front, so that no piece overwrites bytes still to be read.
__attribute__((target("avx2"))) void shiftRowsAvx2(std::uint8_t* dst, const std::uint8_t* src, std::ptrdiff_t step,
                                                   std::size_t n, int rows) {
    if (dst < src) {
        // Front to back every piece is read before the pieces stored over it.
        copyRowsAvx2(dst, step, src, step, n, rows);
        return;
    }
    for (int r = 0; r < rows; ++r, dst += step, src += step) {
        std::size_t i = n;
        // Four pieces read, then stored, a time: the stores reach no byte of the pieces still
        // to be read, which lie below them. About a tenth faster than a piece a time.
        for (; i >= 128; i -= 128) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 32));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 64));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 96));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 128));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i - 32), a);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i - 64), b);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i - 96), c);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i - 128), d);
        }
        for (; i >= 64; i -= 64) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 32));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 64));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i - 32), a);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i - 64), b);
        }
        for (; i >= 32; i -= 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i - 32),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i - 32)));
        if (i > 0)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
    }
}
// Rows of 65 to 128 bytes (the wide edition's tiles of 80, its backdrops of 79) in one 64-byte
// piece and a tail of 16, 32 or 64 bytes that ends on the row's last byte: two stores a row
// where 32-byte pieces take three or four. Its tiles' strips went half as fast again.
__attribute__((target("avx512f"))) void copyRowsAvx512(std::uint8_t* dst, std::ptrdiff_t dstStep,
                                                       const std::uint8_t* src, std::ptrdiff_t srcStep, std::size_t n,
                                                       int rows) {
    for (int r = 0; r < rows; ++r, dst += dstStep, src += srcStep) {
        _mm512_storeu_si512(dst, _mm512_loadu_si512(src));
        if (n <= 80)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16)));
        else if (n <= 96)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + n - 32),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + n - 32)));
        else
            _mm512_storeu_si512(dst + n - 64, _mm512_loadu_si512(src + n - 64));
    }
}
const bool hasAvx2 = __builtin_cpu_supports("avx2");
const bool hasAvx512 = __builtin_cpu_supports("avx512f");
#endif

}  // namespace

// Rows moved within themselves (they overlap their sources).
void shiftRows(std::uint8_t* dst, const std::uint8_t* src, std::ptrdiff_t step, std::size_t n, int rows) {
#if defined(__x86_64__)
    const std::ptrdiff_t by = dst > src ? dst - src : src - dst;
    if (n >= 32 && by >= 32 && hasAvx2) {
        shiftRowsAvx2(dst, src, step, n, rows);
        return;
    }
#endif
    for (int r = 0; r < rows; ++r, dst += step, src += step) std::memmove(dst, src, n);
}

void copyRows(std::uint8_t* dst, std::ptrdiff_t dstStep, const std::uint8_t* src, std::ptrdiff_t srcStep, std::size_t n,
              int rows) {
#if defined(__x86_64__)
    if (n > 64 && n <= 128 && hasAvx512) {
        copyRowsAvx512(dst, dstStep, src, srcStep, n, rows);
        return;
    }
    if (n >= 32 && hasAvx2) {
        copyRowsAvx2(dst, dstStep, src, srcStep, n, rows);
        return;
    }
#endif
    for (int r = 0; r < rows; ++r, dst += dstStep, src += srcStep) copyRow(dst, src, n);
}

// Rows moved onto the rows d away, in chains (see moveRowChainsAvx2).
void moveRowChains(std::uint8_t* dst, const std::uint8_t* src, std::ptrdiff_t rowStep, int d, std::size_t n, int rows) {
#if defined(__x86_64__)
    if (n >= 32 && hasAvx2) {
        moveRowChainsAvx2(dst, src, rowStep, d, n, rows);
        return;
    }
#endif
    for (int j = 0; j < d && j < rows; ++j)
        for (int r = j; r < rows; r += d) copyRow(dst + rowStep * r, src + rowStep * r, n);
}
