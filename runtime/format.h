// format.h: the message formatter of the console log.
//
// formatMessage(out, capacity, format, args) follows the Windows wvsprintfA rules:
// conversions %c %d %i %u %x %X %s and %%, flags '-', '0' and '#', a width and a
// precision (no '*'), the size prefixes 'l' and 'h' accepted and ignored. A null %s
// prints "(null)". At most capacity bytes are written including the terminator;
// longer output is cut. Returns the number of characters written (terminator not
// counted). There are no floating-point conversions.
#pragma once
#include <cstdarg>
#include <cstddef>

constexpr size_t kFormatLimit = 1024;  // bytes the console formatter writes at most, terminator included

int formatMessage(char* out, size_t capacity, const char* format, va_list args);
int formatMessagef(char* out, size_t capacity, const char* format, ...);
