// The console writer's CR LF rule and the formatter's wvsprintf behaviour.
#include "capture_stderr.h"
#include "runtime/console.h"
#include "runtime/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {


// Passes the arguments on as a va_list; out is kFormatLimit bytes and is returned as a C string,
// so formatMessage must leave it terminated.
std::string format(const char* fmt, ...) {
    char out[kFormatLimit];
    va_list args;
    va_start(args, fmt);
    formatMessage(out, sizeof(out), fmt, args);
    va_end(args);
    return out;
}

}  // namespace

// Only a line feed with no carriage return before it becomes CR LF: an existing CR LF passes
// unchanged, and in "\r\r\n" the lone CR is kept and the CR LF after it is not doubled.
TEST(ConsoleWriter, TranslatesLoneLineFeedsOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\r\nb", "a\r\nb"},       {"a\nb", "a\r\nb"},     {"\n\n", "\r\n\r\n"},
        {"\nstart", "\r\nstart"},   {"end\n", "end\r\n"},   {"\r\r\n", "\r\r\n"},
        {"no line end", "no line end"},
    };
    for (const Case& c : cases) {
        const std::string written =
            captureStandardError([&] { writeStream(c.in.data(), c.in.size(), consoleStreams[kStreamError]); });
        EXPECT_EQ(written, c.out) << "input: " << c.in;
    }
}

// A stream given as {2, 0} writes "a\nb" with no CR added, which the test calls binary mode; a
// zero-length write puts out no bytes at all.
TEST(ConsoleWriter, BinaryModeAndEmptyWritesPassBytesUnchanged) {
    const ConsoleStream binary{2, 0};
    EXPECT_EQ(captureStandardError([&] { writeStream("a\nb", 3, binary); }), "a\nb");
    EXPECT_EQ(captureStandardError([&] { writeStream("x", 0, consoleStreams[kStreamError]); }), "");
}

// printMessage translates the text's own line feeds and then adds one CR LF, so "demo: %s\n" ends
// in two line ends and an empty message is just CR LF; printText adds none and only translates.
TEST(ConsoleLog, PrintMessageAddsOneLineEnd) {
    EXPECT_EQ(captureStandardError([] { printMessage("demo: %s\n", "VESMARIKA"); }), "demo: VESMARIKA\r\n\r\n");
    EXPECT_EQ(captureStandardError([] { printMessage("%s", ""); }), "\r\n");
    EXPECT_EQ(captureStandardError([] { printText("GLSL: %s: %s", "VS", "0:1(1): error\n"); }),
              "GLSL: VS: 0:1(1): error\r\n");
    // A percent sign arriving through %s (a compiler log, say) is printed as it is.
    EXPECT_EQ(captureStandardError([] { printMessage("GLSL PROG: %s", "100% broken"); }), "GLSL PROG: 100% broken\r\n");
}

// The expected texts follow wvsprintf: %d of the lowest int, %X of -1 as 32 bits, # prefixes, zero
// padding after the sign, precision on %d and %s, "(null)" for a null string, and an unknown %q
// printed as its letter.
TEST(Formatter, ConversionsMatchTheWindowsFormatter) {
    EXPECT_EQ(format("%d", -42), "-42");
    EXPECT_EQ(format("%d", int(0x80000000)), "-2147483648");
    EXPECT_EQ(format("0x%X", 0x8CD5), "0x8CD5");
    EXPECT_EQ(format("%X", -1), "FFFFFFFF");
    EXPECT_EQ(format("%x %u", 255, 4000000000u), "ff 4000000000");
    EXPECT_EQ(format("%#x %#X", 26, 26), "0x1a 0X1A");
    EXPECT_EQ(format("[%5d|%-5d|%05d]", 42, 42, -42), "[   42|42   |-0042]");
    EXPECT_EQ(format("[%.3d|%.2s|%6s]", 7, "abc", "ab"), "[007|ab|    ab]");
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(format("%c%%%q", 'A'), "A%q");
    EXPECT_EQ(format("FBO Texture: 0x%X, %d x %d. Type: %s", 0x881B, 1280, 720, "COLOR"),
              "FBO Texture: 0x881B, 1280 x 720. Type: COLOR");
}

// 3000 letters plus "!" are cut to 1023 characters and a terminator, and 1023 is returned; out is
// larger than the limit, so a write past it would show in the string's length. printMessage cuts
// the same way before its CR LF.
TEST(Formatter, OutputIsCutAt1024BytesWithTerminator) {
    const std::string longText(3000, 'x');
    char out[2000];
    const int n = formatMessagef(out, kFormatLimit, "%s!", longText.c_str());
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(std::string(out).size(), 1023u);
    const std::string printed = captureStandardError([&] { printMessage("%s", longText.c_str()); });
    EXPECT_EQ(printed, std::string(1023, 'x') + "\r\n");
}
