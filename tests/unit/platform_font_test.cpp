// The overlay's face is asked for with its weight: a missing face falls back to DejaVu Sans
// at the same weight (its ExtraLight for a thin request, its Book under GDI), and the weight opened is told.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
// GDI keeps the weights besides regular and bold as families of their own ("DejaVu Sans
// Light"): the mapper stays within the family named, whose lightest face is its Book.
constexpr int kLightestDejaVuSans = 400;
#else
constexpr int kLightestDejaVuSans = 200;  // ExtraLight
#endif

TEST(PlatformFont, TheFaceIsOpenedAtTheWeightAskedFor) {
    const struct {
        const char* face;
        int weight;
        const char* family;  // opened
        int lightest, heaviest;  // the weight opened, OpenType scale
    } cases[] = {
        {"DejaVu Sans", 100, "DejaVu Sans", 100, kLightestDejaVuSans},
        {"DejaVu Sans", 700, "DejaVu Sans", 700, 700},
        {"DejaVu Sans", 400, "DejaVu Sans", 400, 400},
        {"No Such Face Anywhere", 100, "DejaVu Sans", 100, kLightestDejaVuSans},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(plat_font_open(c.face, 68, c.weight)) << "install fonts-dejavu-extra";
        EXPECT_EQ(std::string(plat_font_name()), c.family) << c.face << " " << c.weight;
        EXPECT_GE(plat_font_weight(), c.lightest) << c.face << " " << c.weight;
        EXPECT_LE(plat_font_weight(), c.heaviest) << c.face << " " << c.weight;
    }
}
