// sequencer.h: pattern playback, one tick at a time.
//
// The mixer calls the module's tick procedure (processTick) whenever the frames of the
// previous tick are mixed. Tick 0 of a row reads the row's cells (processRow); the
// other ticks run the effects (processEffectTick). Every channel ends each tick by
// handing its update flags to the mixer's updateVoice. The channels are the player's
// (mixer.h).
//
//   processTick(m)            one tick: a new row on tick 0, effects otherwise; moves
//                             the row clock on (speed + patternDelay ticks a row). A
//                             jump or break to a row the target pattern lacks plays row 0.
//   processRow(m), processEffectTick(m)  the two halves, exposed for tests.
//   volumeColumnRow(c, v)     the tick-0 meaning of a volume-column byte.
//   resetChannelFromSample(c, s)  channel defaults when a cell names an instrument.
//   patternOfOrder(m, order)  the pattern an order position plays (an empty 64-row
//                             pattern when the order table names none that exists).
//   cellAt(pattern, row, channel)  the cell, or an empty one outside the stored cells.
#pragma once
#include <cstdint>

struct Cell;
struct Channel;
struct Module;
struct Pattern;
struct Sample;

void processTick(Module* module);
void processRow(Module* module);
void processEffectTick(Module* module);
void volumeColumnRow(Channel* channel, uint8_t volumeByte);
void resetChannelFromSample(Channel* channel, const Sample& sample);
const Pattern& patternOfOrder(const Module* module, int order);
Cell cellAt(const Pattern& pattern, int row, int channel, int channelCount);
