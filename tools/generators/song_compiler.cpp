// song_compiler: compiles the score into "song.bin".
//
//   song_compiler INSTRUMENTS.txt SCORE.txt BANK.dls OUT.bin
//
// The instrument list is the one the bank builder used for BANK.dls; the range table of
// OUT.bin is read from that bank, wave by wave, and each instrument's relative note and
// finetune tune its wave to the pitch the score writes. Exits 1 with a message on any error.
#include "tools/generators/song_format.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "song_compiler: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return fail("usage: song_compiler INSTRUMENTS.txt SCORE.txt BANK.dls OUT.bin");
    std::vector<uint8_t> listBytes, scoreBytes, bankBytes, song;
    for (int i = 1; i <= 3; ++i)
        if (!readWholeFile(argv[i], i == 1 ? &listBytes : i == 2 ? &scoreBytes : &bankBytes))
            return fail(std::string("cannot read ") + argv[i]);
    std::vector<BankInstrument> list;
    std::vector<BankWave> waves;
    Score score;
    std::string error;
    if (!parseInstrumentList(std::string(listBytes.begin(), listBytes.end()), &list, &error))
        return fail(std::string(argv[1]) + ": " + error);
    if (!parseScore(std::string(scoreBytes.begin(), scoreBytes.end()), list, &score, &error))
        return fail(std::string(argv[2]) + ": " + error);
    if (!readBank(bankBytes.data(), bankBytes.size(), &waves, &error))
        return fail(std::string(argv[3]) + ": " + error);
    if (!buildSong(score, list, waves, &song, &error)) return fail(error);
    std::ofstream out(argv[4], std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
    if (!out) return fail(std::string("cannot write ") + argv[4]);
    return 0;
}
