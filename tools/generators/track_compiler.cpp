// track_compiler: compiles the authoring text of one sync track into its track file.
//
//   track_compiler OUT.track IN.txt
//
// The text format is described in track_text.h. A malformed text prints
// "<IN.txt>:<line>: <what is wrong>" and exits 1 without writing OUT.track.
#include "tools/generators/track_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: track_compiler OUT.track IN.txt\n");
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "track_compiler: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<TextTrackKey> keys;
    std::string error;
    if (!parseTrackText(text, argv[2], &keys, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << encodeTrackFile(keys);
    if (!out) {
        std::fprintf(stderr, "track_compiler: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
