// Splitting the command line: quotes, blanks, the unclosed program-name quote, the cap.
#include "runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// splitCommandLine takes a writable char buffer, so the line is copied with a terminating zero;
// argv has room for kMaxArguments pointers plus one more for the null that must follow the last
// argument.
std::vector<std::string> split(const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    char* argv[kMaxArguments + 1];
    const int argc = splitCommandLine(text.data(), argv);
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    // argv[argc] must be null for every line, including those that give no arguments at all, where
    // argv[0] is checked.
    EXPECT_EQ(argv[argc], nullptr);
    return out;
}

using Args = std::vector<std::string>;

}  // namespace

// An empty line still gives one empty argument, while a line that is only an unclosed opening
// quote gives none; a quote opened after the program name runs to the end of the line instead.
TEST(CommandLine, SplitsLikeTheShow) {
    struct Case {
        const char* line;
        Args args;
    } cases[] = {
        {"show.exe", {"show.exe"}},
        {"", {""}},
        {"show.exe a b", {"show.exe", "a", "b"}},
        {"\"C:\\my dir\\show.exe\" -w", {"C:\\my dir\\show.exe", "-w"}},
        {"\"never closed", {}},
        {"\"", {}},
        {"show \"two words\" x", {"show", "two words", "x"}},
        {"show \"ab\"cd", {"show", "ab", "cd"}},  // a letter after a closing quote starts the next argument
        {"show ab\"cd", {"show", "ab\"cd"}},      // a quote inside an unquoted argument is ordinary
        {"show abc\"", {"show", "abc\""}},
        {"show \"open to the end", {"show", "open to the end"}},
        {"show\t\x0b a\\b  \r\n", {"show", "a\\b"}},
        {"show \"\"", {"show", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.line), c.args) << "line: " << c.line;
}

// Forty arguments after the program name make 41 in all, and only 32 are kept: the program name
// and a0 through a30.
TEST(CommandLine, StopsAfter32Arguments) {
    std::string line = "show";
    for (int i = 0; i < 40; ++i) line += " a" + std::to_string(i);
    const Args args = split(line);
    ASSERT_EQ(args.size(), 32u);
    EXPECT_EQ(args[31], "a30");
}
