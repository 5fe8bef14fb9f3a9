// song_compiler: compiles the score into "song.bin".
//
//   song_compiler INSTRUMENTS.txt SCORE.txt BANK.dls OUT.bin
//
// The instrument list is the one the bank builder used for BANK.dls; the range table of
// OUT.bin is read from that bank, wave by wave, and each instrument's relative note and
// finetune tune its wave to the pitch the score writes. Exits 1 with a message on any error.
#include "tools/generators/generator_files.h"
#include "tools/generators/song_format.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = "song_compiler";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return fail(kProgram, "usage: song_compiler INSTRUMENTS.txt SCORE.txt BANK.dls OUT.bin");
    std::string listText, scoreText;
    std::vector<uint8_t> bankBytes, song;
    if (!readWholeFile(argv[1], &listText)) return fail(kProgram, std::string("cannot read ") + argv[1]);
    if (!readWholeFile(argv[2], &scoreText)) return fail(kProgram, std::string("cannot read ") + argv[2]);
    if (!readWholeFile(argv[3], &bankBytes)) return fail(kProgram, std::string("cannot read ") + argv[3]);
    std::vector<BankInstrument> list;
    std::vector<BankWave> waves;
    Score score;
    std::string error;
    if (!parseInstrumentList(listText, &list, &error)) return fail(kProgram, std::string(argv[1]) + ": " + error);
    if (!parseScore(scoreText, list, &score, &error)) return fail(kProgram, std::string(argv[2]) + ": " + error);
    if (!readBank(bankBytes.data(), bankBytes.size(), &waves, &error))
        return fail(kProgram, std::string(argv[3]) + ": " + error);
    if (!buildSong(score, list, waves, &song, &error)) return fail(kProgram, error);
    if (!writeWholeFile(argv[4], song)) return fail(kProgram, std::string("cannot write ") + argv[4]);
    return 0;
}
