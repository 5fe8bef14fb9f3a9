// Fuzzes the sync editor's command reader: the input is a stream of bytes as an editor
// would send them. Reads commands one after another as the link does, checks that each
// complete command claims at most the bytes there are and that the reader answers the
// same for the same bytes, and asks whether each could be applied to three tracks.
#include "sync/editor_link.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        EditorCommand command;
        size_t used = 0;
        const EditorCommandRead read = readEditorCommand(data + at, size - at, &command, &used);
        if (read != kEditorCommandComplete) break;
        if (used == 0 || used > size - at || command.code != data[at]) __builtin_trap();
        EditorCommand again;
        size_t usedAgain = 0;
        if (readEditorCommand(data + at, used, &again, &usedAgain) != kEditorCommandComplete || usedAgain != used)
            __builtin_trap();
        editorCommandProblem(command, 3);
        at += used;
    }
    return 0;
}
