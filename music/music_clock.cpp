/*
 * Keeps the music time with the device's position as its source and the performance counter as the
 * fallback. `seconds` only moves forward while the device answers, so a small step back holds the
 * clock. The first unanswered reading sets `lost`, and from then on the time is `seconds` plus the
 * counter time since `at`. musicClockPause freezes that counted time and restarts it.
 */
#include "music/music_clock.h"

void musicClockStart(MusicClock* clock, double seconds, double now) {
    clock->seconds = seconds;
    clock->at = now;
}

void musicClockPause(MusicClock* clock, bool paused, double now) {
    if (paused == clock->paused) return;
    // Once the device is lost the counter clock stops where the music stopped.
    if (clock->lost && paused) clock->seconds += now - clock->at;
    clock->at = now;
    clock->paused = paused;
}

double musicClockRead(MusicClock* clock, bool answered, double deviceSeconds, double now) {
    // Example: the clock holds 10 s. A device reading of 8.5 s is more than kMusicClockJumpBack
    // behind, so it counts as unanswered and the clock is lost for good. A reading of 9.5 s is
    // only held at 10 s.
    if (!clock->lost && answered && deviceSeconds < clock->seconds - kMusicClockJumpBack) answered = false;
    if (!clock->lost && !answered) clock->lost = true;
    if (clock->lost) return clock->paused ? clock->seconds : clock->seconds + (now - clock->at);
    if (deviceSeconds > clock->seconds) {
        clock->seconds = deviceSeconds;
        clock->at = now;
    }
    return clock->seconds;
}
