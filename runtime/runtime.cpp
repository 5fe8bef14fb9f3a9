/*
 * Supplies heap and byte helpers over the C allocator, a linear congruential random generator kept
 * in one global state, and a double-precision logarithm, exponential and power built from series.
 * naturalLog brings its argument into [sqrt(2)/2, sqrt(2)] by halving or doubling and sums an
 * atanh series. naturalExp halves until |x| <= 1, sums its Taylor series and squares back. Both
 * fill function-local constant tables on first use. The exponential's limits are themselves
 * computed by naturalLog, so the log table is filled first.
 */
#include "runtime/runtime.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by every caller of nextRandom; reseeding with the same value restarts the same sequence.
uint32_t g_randomState = 0;

// Constants of the logarithm and the exponential, computed on first use.
struct LogConstants {
    double sqrt2 = 0;
    double halfSqrt2 = 0;
    double lnSqrt2 = 0;
};

// The Newton step is repeated until it no longer changes the double, so the loop ends on a fixed
// point rather than after a set count.
double squareRootOfTwo() {
    double r = 1.5;  // Newton iteration for r * r = 2 until it stops moving
    for (;;) {
        const double next = 0.5 * (r + 2.0 / r);
        if (next == r) return r;
        r = next;
    }
}

// ln(x) for x already in [sqrt(2)/2, sqrt(2)] (e = 0) plus e * ln(sqrt(2)), by the atanh series.
double logSeries(double x, int e, double lnSqrt2) {
    const double t = (x - 1.0) / (x + 1.0);
    double s = double(e) * lnSqrt2 + t;
    // The series stops once a term is no larger than one double epsilon relative to the starting
    // sum.
    const double tolerance = 2.220446049250313e-16 * (s < 0 ? -s : s);
    double p = t;
    for (int k = 3;; k += 2) {
        p = p * t * t;
        const double term = p / double(k);
        s += term;
        if (!((term < 0 ? -term : term) > tolerance)) break;
    }
    return 2.0 * s;
}

const LogConstants& logConstants() {
    static LogConstants c;
    // Zero marks the table as unfilled; sqrt(2) is never zero, so the table is computed only on
    // the first call.
    if (c.sqrt2 == 0) {
        c.sqrt2 = squareRootOfTwo();
        c.halfSqrt2 = c.sqrt2 * 0.5;
        // ln(sqrt(2)) = 2 * atanh((sqrt2 - 1) / (sqrt2 + 1)); the series needs no scaling here.
        c.lnSqrt2 = logSeries(c.sqrt2, 0, 0.0);
    }
    return c;
}

struct ExpLimits {
    double lnMax = 0;
    double lnMinNormal = 0;
};

const ExpLimits& expLimits() {
    static ExpLimits c;
    if (c.lnMax == 0) {
        c.lnMax = naturalLog(DBL_MAX);
        c.lnMinNormal = naturalLog(DBL_MIN);
    }
    return c;
}

// NaN fails x == x, and an infinity gives NaN for x - x, so both are rejected.
bool isFinite(double x) { return x == x && x - x == 0.0; }

}  // namespace

// A zero-byte request still asks for one byte, so success yields a real block.
void* memAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void* memAllocZeroed(size_t count, size_t size) {
    // Here count * size would overflow size_t, so null is returned before calloc is reached.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return std::calloc(count ? count : 1, size ? size : 1);
}

void* memRealloc(void* block, size_t bytes) {
    if (!block) return memAlloc(bytes);
    return std::realloc(block, bytes ? bytes : 1);
}

void memFree(void* block) { std::free(block); }

void* memFill(void* destination, int value, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    for (size_t i = 0; i < count; ++i) d[i] = static_cast<unsigned char>(value);
    return destination;
}

void* memCopy(void* destination, const void* source, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
    return destination;
}

char* strDuplicate(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(memAlloc(n));
    if (copy) memCopy(copy, text, n);
    return copy;
}

void setRandomSeed(uint32_t seed) { g_randomState = seed; }

int nextRandom() {
    g_randomState = g_randomState * 214013u + 2531011u;
    return int((g_randomState >> 16) & 0x7FFF);
}

double remainderOf(double x, double divisor) {
    if (divisor == 0.0 || !isFinite(divisor) || !isFinite(x)) return 0.0;
    const double d = divisor < 0 ? -divisor : divisor;
    const bool negative = x < 0;
    double r = negative ? -x : x;
    // Each pass subtracts the largest doubling of d not above r. Example: x = 7, divisor 2: 4
    // leaves 3, then 2 leaves 1.
    while (r >= d) {
        double multiple = d;
        while (multiple * 2.0 <= r) multiple *= 2.0;
        r -= multiple;
    }
    return negative ? -r : r;
}

double naturalLog(double x) {
    // Zero, negatives, NaN and infinity all give -DBL_MAX rather than NaN or infinity.
    if (!(x > 0.0) || !isFinite(x)) return -DBL_MAX;
    const LogConstants& c = logConstants();
    int e = 0;
    while (x > c.sqrt2) {
        x *= 0.5;
        ++e;
    }
    while (x < c.halfSqrt2) {
        x *= 2.0;
        --e;
    }
    return logSeries(x, e, c.lnSqrt2);  // 2 * (e * ln(sqrt 2) + series) = e * ln 2 + ln(x)
}

double naturalExp(double x) {
    const ExpLimits& limits = expLimits();
    // Beyond ln(DBL_MAX) the result clamps to DBL_MAX; below ln(DBL_MIN), or for NaN, it is 0.
    if (x > limits.lnMax) return DBL_MAX;
    if (!(x >= limits.lnMinNormal)) return 0.0;
    int halvings = 0;
    // Example: x = 3 halves to 0.75 with halvings 2, and e^0.75 squared twice gives e^3.
    while (x > 1.0 || x < -1.0) {
        x *= 0.5;
        ++halvings;
    }
    double s = 1.0, term = 1.0;
    double k = 1.0;
    for (;;) {
        term = term * x / k;
        s += term;
        k += 1.0;
        term = term * x / k;
        s += term;
        k += 1.0;
        // Only the second term of each pair is tested against the threshold.
        if (!((term < 0 ? -term : term) > 5.551115123125783e-17)) break;
    }
    for (int i = 0; i < halvings; ++i) s *= s;
    return s;
}

double power(double x, double y) {
    if (x < 0.0) {
        // An integer y allows a negative base: |x|^y, negated when y is odd. Other y fall through
        // to the general path, where the log of a negative is -DBL_MAX.
        if (remainderOf(y, 1.0) == 0.0) {
            const double r = naturalExp(y * naturalLog(-x));
            return remainderOf(y, 2.0) == 0.0 ? r : -r;
        }
    } else if (x == 0.0 && y > 0.0) {
        return 0.0;
    }
    return naturalExp(y * naturalLog(x));
}
