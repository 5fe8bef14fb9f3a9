// music_clock.h: the music clock, kept running when the audio device stops answering.
//
// The sync tracks, and with them the whole picture, follow the audio device's position.
// A device can fail during the show (a USB or Bluetooth device unplugged, a driver that
// refuses a call): its position is then unknown, and a clock that read it as 0 or -1
// would throw the picture back to the opening and hold it there. From the first reading
// the device cannot give, the clock runs from the performance counter, counted on from
// the last position the device gave, for the rest of the run. It never goes back by itself:
// a device whose position jumps back more than kMusicClockJumpBack without a seek has
// been reset behind the show's back and is treated as failed; a smaller step back holds
// the clock where it was.
//
//   MusicClock                  one per playback; all zero before playback starts.
//   musicClockStart(&c, s, now)  playback starts, or is sought, at s seconds when the
//                               counter reads `now` seconds.
//   musicClockPause(&c, paused, now)  the music stops or resumes; so does the counter
//                               clock once the device is lost.
//   musicClockRead(&c, answered, deviceSeconds, now)  the music time for a frame: the
//                               device's position while it answers (`answered`), else the
//                               last good position plus the counter time since it.
//   c.lost                      true from the first reading the device could not give.
#pragma once

constexpr double kMusicClockJumpBack = 1.0;  // seconds

struct MusicClock {
    double seconds = 0.0;  // the last good position, or where the clock was last set
    double at = 0.0;       // the counter's seconds at `seconds`
    bool paused = false;
    bool lost = false;
};

void musicClockStart(MusicClock* clock, double seconds, double now);
void musicClockPause(MusicClock* clock, bool paused, double now);
double musicClockRead(MusicClock* clock, bool answered, double deviceSeconds, double now);
