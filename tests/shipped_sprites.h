// Reads one of the shipped walk cycles (resources/sprites/NAME) through the sprite text
// parser the build's packer uses; a file that does not parse fails the calling test.
#pragma once
#include "tools/generators/sprite_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

inline SpriteSet shippedSet(const char* name) {
    std::ifstream in(std::string(SOURCE_DIR) + "/resources/sprites/" + name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    SpriteSet set;
    std::string error;
    EXPECT_TRUE(parseSpriteText(text, name, &set, &error)) << error;
    return set;
}
