// The embedded table: exact lookups, text copies, order and the two texts.
#include "frame/runtime.h"
#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

TEST(EmbeddedTable, TextsHaveTheirSizes) {
    int size = -1;
    ASSERT_NE(findEmbeddedFile("hackers.txt", &size), nullptr);
    EXPECT_EQ(size, 487);
    char* text = copyEmbeddedText("hackers.txt", &size);
    EXPECT_EQ(size, 488);
    EXPECT_EQ(std::strlen(text), 487u);
    EXPECT_EQ(std::string(text + 485), "\r\n");
    memFree(text);

    text = copyEmbeddedText("greetings.txt", &size);
    EXPECT_STREQ(text, "hej mamma!");
    EXPECT_EQ(size, 11);
    memFree(text);
}

TEST(EmbeddedTable, MissesGiveNullOrEmptyText) {
    for (const char* name : {"Hackers.txt", "texts/hackers.txt", "", "hackers", "hackers.txt "}) {
        int size = -1;
        EXPECT_EQ(findEmbeddedFile(name, &size), nullptr) << name;
        EXPECT_EQ(size, 0);
        char* text = copyEmbeddedText(name, &size);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text[0], 0);
        EXPECT_EQ(size, 1);
        memFree(text);
    }
    char* greetings = copyEmbeddedText("greetings.txt", nullptr);
    EXPECT_NE(greetings, nullptr);
    memFree(greetings);
}

TEST(EmbeddedTable, SortedWithoutRegardToCaseAndTextsUseCrLf) {
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (int i = 1; i < embeddedFileCount; ++i)
        EXPECT_LT(lower(embeddedFiles[i - 1].name), lower(embeddedFiles[i].name));
    for (int i = 0; i < embeddedFileCount; ++i) {
        const std::string name = embeddedFiles[i].name;
        if (name.size() < 5 || (name.substr(name.size() - 5) != ".glsl" && name.substr(name.size() - 4) != ".txt"))
            continue;
        const unsigned char* b = embeddedFiles[i].bytes;
        for (int j = 0; j < embeddedFiles[i].size; ++j) {
            if (b[j] == '\n') {
                ASSERT_TRUE(j > 0 && b[j - 1] == '\r') << name << " byte " << j;
            }
        }
    }
}
