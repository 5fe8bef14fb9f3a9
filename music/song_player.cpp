// Start-up scaffold: the music engine replaces this file with the song render, the
// audio device and the clock. Until then the show runs silent and the clock reads -1.
#include "music/song_player.h"

void renderSong() {}
void startSongPlayback() {}
double songPositionSeconds() { return -1.0; }
