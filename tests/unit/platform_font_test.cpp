// The overlay's face is asked for with its weight: a missing face falls back to a thin
// DejaVu Sans at the same weight, and the weight opened is told. On Linux the fallback is
// the system's (fonts-dejavu-extra, in the package list); on Windows it is the face the
// zip ships in fonts\ beside the executable, loaded for the process, whatever fonts the
// machine has (the build copies it beside the test program).
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlatformFont, TheFaceIsOpenedAtTheWeightAskedFor) {
    const struct {
        const char* face;
        int weight;
        const char* family;  // opened
        int lightest, heaviest;  // the weight opened, OpenType scale
    } cases[] = {
#ifdef _WIN32
        {"No Such Face Anywhere", 100, "DejaVu Sans Light", 100, 200},
        {"No Such Face Anywhere", 700, "DejaVu Sans Light", 700, 700},  // emboldened by GDI
        {"DejaVu Sans Light", 100, "DejaVu Sans Light", 100, 200},
#else
        {"DejaVu Sans", 100, "DejaVu Sans", 100, 200},
        {"DejaVu Sans", 700, "DejaVu Sans", 700, 700},
        {"DejaVu Sans", 400, "DejaVu Sans", 400, 400},
        {"No Such Face Anywhere", 100, "DejaVu Sans", 100, 200},
#endif
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(plat_font_open(c.face, 68, c.weight)) << "install fonts-dejavu-extra";
        EXPECT_EQ(std::string(plat_font_name()), c.family) << c.face << " " << c.weight;
        EXPECT_GE(plat_font_weight(), c.lightest) << c.face << " " << c.weight;
        EXPECT_LE(plat_font_weight(), c.heaviest) << c.face << " " << c.weight;
    }
}
