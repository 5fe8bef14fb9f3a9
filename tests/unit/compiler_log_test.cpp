// Which compiler logs the program build prints: a log that says nothing (empty, blank, or
// only Intel's "No errors." for a good compile) would put a yellow line per shader on the
// console of every machine with that driver.
#include "gpu/program.h"

#include <gtest/gtest.h>

TEST(CompilerLog, OnlyLogsThatSaySomethingArePrinted) {
    const struct {
        const char* log;
        bool saysNothing;
    } cases[] = {
        {"", true},
        {" \r\n", true},
        {"No errors.", true},
        {"No errors.\n", true},
        {"\r\nNo errors.\r\n", true},
        {"No errors. 0:12(4): warning: unused variable", false},
        {"0:1(1): error: syntax error", false},
        {"No errors", false},
    };
    for (const auto& c : cases) EXPECT_EQ(compilerLogSaysNothing(c.log), c.saysNothing) << '"' << c.log << '"';
}
