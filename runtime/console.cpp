/*
 * Every console write goes through writeStream, which turns lone line feeds into CR LF in text
 * mode, and then writeRaw, which passes only handle 2's bytes to the platform. The print functions
 * first format into a stack buffer; fatalError also shows a box and exits.
 */
#include "runtime/console.h"

#include "platform/platform.h"
#include "runtime/format.h"

#include <cstdarg>
#include <cstring>

ConsoleStream consoleStreams[3] = {{0, 1}, {1, 1}, {2, 1}};

namespace {

constexpr size_t kMessageBuffer = 2000;

void writeRaw(const char* bytes, size_t count, const ConsoleStream& stream) {
    if (stream.handle == 2) plat_write_error(bytes, count);
}

void writeError(const char* text, size_t count) { writeStream(text, count, consoleStreams[kStreamError]); }

// Formats into the caller's message buffer (within the formatter's limit) and writes it.
void writeFormatted(char* buffer, const char* format, va_list args) {
    // n is the length after truncation, never more than the limit minus one.
    const int n = formatMessage(buffer, kFormatLimit, format, args);
    writeError(buffer, size_t(n));
}

}  // namespace

void initConsoleStreams() {
    consoleStreams[kStreamInput] = {0, 1};
    consoleStreams[kStreamOutput] = {1, 1};
    consoleStreams[kStreamError] = {2, 1};
}

void writeStream(const char* text, size_t count, const ConsoleStream& stream) {
    if (count == 0) return;
    if (!stream.textMode) {
        writeRaw(text, count, stream);
        return;
    }
    size_t cut = 0;
    for (size_t i = 0; i < count; ++i) {
        // The check looks only inside this call's text, so a line feed at its start gets CR LF
        // even if the previous call ended with a carriage return. Example: "a\nb" writes "a", then
        // "\r\n", then "b".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            if (i > cut) writeRaw(text + cut, i - cut, stream);
            writeRaw("\r\n", 2, stream);
            cut = i + 1;
        }
    }
    if (count > cut) writeRaw(text + cut, count - cut, stream);
}

void printMessage(const char* format, ...) {
    char buffer[kMessageBuffer] = {};
    va_list args;
    va_start(args, format);
    writeFormatted(buffer, format, args);
    va_end(args);
    // The line feed goes through the same stream, so in text mode it also becomes CR LF.
    writeError("\n", 1);
}

void printText(const char* format, ...) {
    char buffer[kMessageBuffer] = {};
    va_list args;
    va_start(args, format);
    writeFormatted(buffer, format, args);
    va_end(args);
}

void fatalError(const char* format, ...) {
    char buffer[kMessageBuffer] = {};
    va_list args;
    va_start(args, format);
    writeFormatted(buffer, format, args);
    va_end(args);
    plat_message_box("Error!1", buffer);
    writeError("\n", 1);
    plat_exit(1);
}

void setConsoleColour(int attributes) {
    if (plat_error_is_terminal()) plat_set_console_colour(attributes);
}

void resetConsoleColour() { setConsoleColour(kConsoleDefault); }
