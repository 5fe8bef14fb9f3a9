// runtime.h: heap blocks, byte helpers, the program-wide random generator and the
// power function with its own logarithm and exponential.
//
//   memAlloc(bytes)             heap block, contents undefined; null on failure.
//   memAllocZeroed(count, size) zero-filled block of count * size bytes (null on overflow).
//   memRealloc(block, bytes)    resize keeping contents; null block = memAlloc.
//   memFree(block)              return a block (null is fine).
//   memFill(dst, value, count)  low byte of value into count bytes; returns dst.
//   memCopy(dst, src, count)    front-to-back copy; returns dst.
//   strDuplicate(text)          heap copy of a terminated string; null gives null.
//   setRandomSeed(seed), nextRandom()  state = state * 214013 + 2531011, result bits 16..30.
//   power(x, y), naturalLog(x), naturalExp(x)  double precision, series-based, with the
//                               edge values below (never infinity, never NaN).
//   remainderOf(x, divisor)     remainder with the sign of x by repeated subtraction of
//                               power-of-two multiples; zero or infinite divisor, or an
//                               infinite x, give 0.
#pragma once
#include <cstddef>
#include <cstdint>

void* memAlloc(size_t bytes);
void* memAllocZeroed(size_t count, size_t size);
void* memRealloc(void* block, size_t bytes);
void memFree(void* block);
void* memFill(void* destination, int value, size_t count);
void* memCopy(void* destination, const void* source, size_t count);
char* strDuplicate(const char* text);

void setRandomSeed(uint32_t seed);
int nextRandom();

double power(double x, double y);
double naturalLog(double x);
double naturalExp(double x);
double remainderOf(double x, double divisor);
