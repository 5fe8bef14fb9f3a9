/*
 * Implements a small printf subset into a fixed buffer. formatMessage walks the format and reads
 * each conversion's flags, width and precision, skipping length letters. It renders the value as
 * digits and hands them to putField, which lays out the padding. Output silently drops whatever
 * would not leave room for the terminator.
 */
#include "runtime/format.h"

#include <cstdint>

namespace {

struct Output {
    char* out;
    size_t capacity;  // including the terminator
    size_t length;
    void put(char c) {
        // Keeps one byte for the terminator, so with capacity 4 the text hello stores hel and the
        // returned length is 3, not 5.
        if (length + 1 < capacity) out[length++] = c;
    }
    void repeat(char c, int n) {
        for (int i = 0; i < n; ++i) put(c);
    }
};

// Writes a converted field with the flags of the conversion.
void putField(Output& o, const char* prefix, const char* digits, int digitCount, int precisionZeros,
              int width, bool left, bool zeroPad) {
    int prefixLength = 0;
    while (prefix[prefixLength]) ++prefixLength;
    const int body = prefixLength + precisionZeros + digitCount;
    const int pad = width > body ? width - body : 0;
    // The field is laid out as spaces for right alignment, prefix, zero padding, precision zeros,
    // digits, then spaces for left alignment. So %05d of -42 gives -0042, with the zeros after the
    // sign.
    if (!left && !zeroPad) o.repeat(' ', pad);
    for (int i = 0; i < prefixLength; ++i) o.put(prefix[i]);
    if (!left && zeroPad) o.repeat('0', pad);
    o.repeat('0', precisionZeros);
    for (int i = 0; i < digitCount; ++i) o.put(digits[i]);
    if (left) o.repeat(' ', pad);
}

}  // namespace

int formatMessage(char* out, size_t capacity, const char* format, va_list args) {
    if (capacity == 0) return 0;
    Output o{out, capacity, 0};
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            o.put(*p);
            continue;
        }
        ++p;
        bool left = false, zeroPad = false, alternate = false;
        for (;; ++p) {
            if (*p == '-') left = true;
            else if (*p == '0') zeroPad = true;
            else if (*p == '#') alternate = true;
            else break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        while (*p == 'l' || *p == 'h') ++p;
        // A format that ends inside a conversion stops here, printing nothing for it.
        if (*p == 0) break;
        // As in printf, '-' overrides the '0' flag.
        if (left) zeroPad = false;

        char digits[32];
        int count = 0;
        const char* prefix = "";
        switch (*p) {
            case 'c': {
                const char c = char(va_arg(args, int));
                putField(o, "", &c, 1, 0, width, left, false);
                break;
            }
            case 's': {
                const char* text = va_arg(args, const char*);
                if (!text) text = "(null)";
                int length = 0;
                while (text[length] && (precision < 0 || length < precision)) ++length;
                putField(o, "", text, length, 0, width, left, false);
                break;
            }
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X': {
                const int value = va_arg(args, int);
                uint32_t magnitude = uint32_t(value);
                if ((*p == 'd' || *p == 'i') && value < 0) {
                    prefix = "-";
                    // Negating in unsigned arithmetic keeps the most negative int exact:
                    // -2147483648 becomes magnitude 2147483648.
                    magnitude = 0u - uint32_t(value);
                }
                const unsigned base = (*p == 'x' || *p == 'X') ? 16 : 10;
                const char* set = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                // A zero value gets no 0x prefix, even with '#'.
                if (base == 16 && alternate && magnitude != 0) prefix = *p == 'X' ? "0X" : "0x";
                char reversed[32];
                // A do-while, so that zero still yields the digit 0.
                do {
                    reversed[count++] = set[magnitude % base];
                    magnitude /= base;
                } while (magnitude);
                for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
                const int zeros = precision > count ? precision - count : 0;
                // A precision turns zero padding off: %08.3d of 7 gives five spaces, then 007.
                putField(o, prefix, digits, count, zeros, width, left, zeroPad && precision < 0);
                break;
            }
            default:  // "%%" and unknown conversions print the character itself
                // No argument is read here, so the next conversion takes the argument this one
                // would have used.
                o.put(*p);
                break;
        }
    }
    // length is always below capacity here, so the terminator fits.
    o.out[o.length] = 0;
    return int(o.length);
}

int formatMessagef(char* out, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = formatMessage(out, capacity, format, args);
    va_end(args);
    return n;
}
