// track_compiler: compiles the authoring text of one sync track into its track file.
//
//   track_compiler OUT.track IN.txt
//
// The text format is described in track_text.h. A malformed text prints
// "<IN.txt>:<line>: <what is wrong>" and exits 1 without writing OUT.track.
#include "tools/generators/generator_files.h"
#include "sync/track_text.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kProgram = "track_compiler";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return failWithText("usage: track_compiler OUT.track IN.txt");
    std::string text;
    if (!readWholeFile(argv[2], &text)) return fail(kProgram, std::string("cannot read ") + argv[2]);
    std::vector<TextTrackKey> keys;
    std::string error;
    if (!parseTrackText(text, argv[2], &keys, &error)) return failWithText(error);
    if (!writeWholeFile(argv[1], encodeTrackFile(keys))) return fail(kProgram, std::string("cannot write ") + argv[1]);
    return 0;
}
