// song_player.h: the pre-rendered soundtrack, its playback and the music clock.
//
//   renderSong()           renders "song.bin" into the soundtrack buffer and opens the
//                          audio device (start-up, after the window exists).
//   startSongPlayback()    starts playing the whole buffer once.
//   songPositionSeconds()  the device's playback position in seconds; -1.0 when the
//                          device cannot say.
#pragma once

void renderSong();
void startSongPlayback();
double songPositionSeconds();
