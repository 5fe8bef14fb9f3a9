// module_loader.h: reads a tracker module in the XM layout through the song stream.
//
// The loader takes the XM layout from byte 60 on (the identification block is not
// read) into the records of module.h. It reads outside bytes and trusts none of them:
// every length is bounded by the bytes actually present and a module that breaks the
// player's limits is refused rather than misread.
//
//   loadModule()      opens the song stream (song_source.h), reads a Module, closes
//                     the stream. Null when the module is refused: more than 32
//                     channels; a negative count; song length above 256 or restart
//                     position of 256 or more; a pattern header other than 9 bytes or a sample
//                     header other than 40; more than 16 samples in an instrument;
//                     headers, cells or sample data that the bytes present cannot
//                     hold; a note above 96 (97 is key off); a tempo below 1; a sample
//                     flagged for import whose loop is empty. An envelope with fewer
//                     than two points or a falling tick is turned off.
//                     Samples flagged for import keep their header loop until
//                     importGmSamples gives them data: play a module after importing.
//   freeModule(m)     releases samples, instruments, patterns and the module; makes
//                     sure the player holds no module. False for null.
#pragma once

struct Module;

Module* loadModule();
bool freeModule(Module* module);
