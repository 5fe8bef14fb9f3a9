// console.h: the console log and the fatal-error path.
//
// Every message of the show goes to standard error through the error stream. In text
// mode a line feed not already preceded by a carriage return (within the text being
// written) is written as CR LF. Messages are formatted by formatMessage (format.h)
// with its 1024-byte limit.
//
//   printMessage(fmt, ...)   formats, writes, then writes a line feed.
//   printText(fmt, ...)      the same without the line feed (compiler logs bring their own).
//   fatalError(fmt, ...)     formats, writes, shows the text in a modal box captioned
//                            "Error!1", writes a line feed, exits with code 1. Releases nothing.
//   setConsoleColour(attr)   Windows console attributes (1 blue, 2 green, 4 red, 8 bright),
//                            shown as ANSI colours when standard error is a terminal.
//   resetConsoleColour()     back to attributes 7, plain grey.
//   writeStream(text, n, s)  the raw writer with the CR LF rule.
#pragma once
#include <cstddef>

struct ConsoleStream {
    int handle;    // the platform's handle of the stream (a file descriptor here)
    int textMode;  // 1: translate lone line feeds to CR LF
};

enum ConsoleStreamIndex { kStreamInput = 0, kStreamOutput = 1, kStreamError = 2 };
extern ConsoleStream consoleStreams[3];

constexpr int kConsoleYellow = 14;  // FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY
constexpr int kConsoleDefault = 7;  // FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE

void initConsoleStreams();
void writeStream(const char* text, size_t count, const ConsoleStream& stream);
void printMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printText(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setConsoleColour(int attributes);
void resetConsoleColour();
