// command_line.h: splitting the command line into at most 32 arguments.
//
// splitCommandLine(text, argv) cuts `text` in place (terminators replace the closing
// quotes and the whitespace after arguments) and fills argv[0..argc) with pointers into
// it, argv[argc] = null; argv needs kMaxArguments + 1 slots. Whitespace is codes 9..13
// and 32; a double quote opens a quoted argument that runs to the next double quote;
// there is no escape character. A program name that opens a quote and never closes it
// gives 0 arguments. Nothing is read or written outside the text and its terminator.
#pragma once

constexpr int kMaxArguments = 32;

int splitCommandLine(char* text, char* argv[kMaxArguments + 1]);
