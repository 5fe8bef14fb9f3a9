// bank_builder: writes the sound bank that the song's instruments borrow their samples from.
//
//   bank_builder SOUNDFONT.sf2 INSTRUMENTS.txt OUT.dls
//
// Takes the samples that INSTRUMENTS.txt names (one per instrument, in list order) from the
// General MIDI soundfont and writes them as a DLS Level 1 collection of exactly 3,440,660
// bytes. Exits 1 with a message when the soundfont is missing or malformed, a sample is
// missing, or the waves do not fit.
#include "tools/generators/bank_format.h"
#include "tools/generators/generator_files.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = "bank_builder";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail(kProgram, "usage: bank_builder SOUNDFONT.sf2 INSTRUMENTS.txt OUT.dls");
    std::vector<uint8_t> soundFontBytes, bank;
    std::string listText;
    if (!readWholeFile(argv[1], &soundFontBytes))
        return fail(kProgram, std::string("cannot read the soundfont ") + argv[1] +
                                  " (Debian package fluid-soundfont-gm)");
    if (!readWholeFile(argv[2], &listText)) return fail(kProgram, std::string("cannot read ") + argv[2]);
    SoundFont font;
    std::vector<BankInstrument> list;
    std::string error;
    if (!parseSoundFont(soundFontBytes.data(), soundFontBytes.size(), &font, &error))
        return fail(kProgram, std::string(argv[1]) + ": " + error);
    if (!parseInstrumentList(listText, &list, &error)) return fail(kProgram, std::string(argv[2]) + ": " + error);
    if (!buildBank(font, list, &bank, &error)) return fail(kProgram, error);
    if (!writeWholeFile(argv[3], bank)) return fail(kProgram, std::string("cannot write ") + argv[3]);
    return 0;
}
