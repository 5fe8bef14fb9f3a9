/*
 * Picks the render height in rows that keeps frame times near a budget. startAdaptiveSize clamps
 * the starting rows and stores the settings; the host then passes each frame's time to
 * adaptRenderRows. adaptRenderRows keeps a short window of recent times, takes their median, and
 * may move the rows down, move them up or leave them. Every move clears the window, so later
 * decisions use only frames drawn at the new size. Growth is capped below the last size that was
 * too slow until that limit expires.
 */
#include "view/adaptive_size.h"

#include <algorithm>
#include <cmath>

namespace {

// If minRows exceeds maxRows, the upper bound becomes minRows, so every result is minRows.
int clampRows(const AdaptiveSizeSettings& s, int rows) { return std::clamp(rows, s.minRows, std::max(s.minRows, s.maxRows)); }

double median(const double* times, int count) {
    double sorted[kFrameWindow];
    for (int i = 0; i < count; ++i) {  // insertion: at most kFrameWindow values
        int j = i;
        for (; j > 0 && sorted[j - 1] > times[i]; --j) sorted[j] = sorted[j - 1];
        sorted[j] = times[i];
    }
    // An even count averages the two middle values: times 3, 5, 9, 11 give 7.
    return count % 2 ? sorted[count / 2] : 0.5 * (sorted[count / 2 - 1] + sorted[count / 2]);
}

// The rows whose frames would take `share` of the budget, unrounded.
double rowsFor(const AdaptiveSizeSettings& s, int rows, double seconds, double share) {
    return double(rows) * std::sqrt(share * s.budgetSeconds / seconds);
}

// Clearing the count makes the next decisions depend only on frames drawn at the new size; the
// ceiling is left as it is.
void moveTo(AdaptiveSize* a, int rows) {
    a->rows = rows;
    a->count = 0;
}

}  // namespace

AdaptiveSize startAdaptiveSize(const AdaptiveSizeSettings& settings, int rows) {
    AdaptiveSize a{};
    a.settings = settings;
    a.rows = clampRows(settings, rows);
    return a;
}

void forgetFrameTimes(AdaptiveSize* a) { a->count = 0; }

int estimateRows(const AdaptiveSizeSettings& s, int rows, double seconds) {
    // A zero, negative or non-finite time gives no ratio to scale by, so the largest allowed size
    // is returned.
    if (!(seconds > 0) || !std::isfinite(seconds)) return clampRows(s, s.maxRows);
    const double wanted = rowsFor(s, rows, seconds, kAimShare);
    // Truncation rounds down to a step. At 720 rows and 1.7 budgets: 720·√0.5 = 509.1, then 14·36
    // = 504.
    return clampRows(s, int(wanted / kRowStep) * kRowStep);
}

int adaptRenderRows(AdaptiveSize* a, double seconds) {
    // Such a time is dropped without counting toward the window or the ceiling's age.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return a->rows;
    const AdaptiveSizeSettings& s = a->settings;
    // The ceiling ages by one for each accepted frame, at any size, and is cleared on the 151st.
    if (a->ceilingRows && ++a->framesSinceCeiling > kCeilingFrames) a->ceilingRows = 0;
    // When the window is full, the oldest time is shifted out so the newest takes the last slot.
    if (a->count == kFrameWindow) std::copy(a->times + 1, a->times + kFrameWindow, a->times);
    else ++a->count;
    a->times[a->count - 1] = seconds;

    const double typical = median(a->times, a->count);
    if (a->count >= kShrinkFrames && typical > kSlowShare * s.budgetSeconds && a->rows > s.minRows) {
        int rows = estimateRows(s, a->rows, typical);
        // Forces at least one step down when rounding or clamping would otherwise keep the size.
        if (rows >= a->rows) rows = clampRows(s, a->rows - kRowStep);
        a->ceilingRows = a->rows;
        a->framesSinceCeiling = 0;
        moveTo(a, rows);
    } else if (a->count == kFrameWindow && typical < kFastShare * s.budgetSeconds && a->rows < s.maxRows) {
        // At 504 rows and half the budget: √1.7 gives 657, 1.25× gives 630. Then 630 rounds down
        // to 612, which is at least 540.
        const double most = std::min(rowsFor(s, a->rows, typical, kAimShare), a->rows * kMostGrowth);
        int rows = std::max(int(most / kRowStep) * kRowStep, a->rows + kRowStep);
        if (a->ceilingRows) rows = std::min(rows, a->ceilingRows - kRowStep);
        rows = clampRows(s, rows);
        // If the ceiling or maxRows holds the size in place, the window is kept and keeps filling.
        if (rows > a->rows) moveTo(a, rows);
    }
    return a->rows;
}
