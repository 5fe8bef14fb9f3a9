// Lens textures: both are painted, later bloom work leaves them alone, and the point sets
// leave the shared generator where the noise texture expects it.
#include "post_test_support.h"
#include "runtime/runtime.h"

using namespace post_test;

namespace {

double sum(const std::vector<float>& texels) {
    double total = 0;
    for (float v : texels) total += v;
    return total;
}

}  // namespace

TEST(PostLensTextures, PaintedOnceAndUntouchedByLaterBloom) {
    ensurePostChain();
    const std::vector<float> overlay = readTexture(lensOverlayTexture(), 3);
    const std::vector<float> dirt = readTexture(dirtyLensTexture(), 3);
    EXPECT_GT(sum(overlay), 0.0);
    EXPECT_GT(sum(dirt), 0.0);
    EXPECT_NE(lensOverlayTexture(), dirtyLensTexture());

    quietVariables();
    postVariables.bloomThreshold = 0.0f;
    brightPass();
    blurBloom(texture(&brightTarget, 0), 3);
    EXPECT_EQ(readTexture(lensOverlayTexture(), 3), overlay);
    EXPECT_EQ(readTexture(dirtyLensTexture(), 3), dirt);
    EXPECT_EQ(getLevelCount(), 3u) << "the painting restores the level count";
}

TEST(PostLensTextures, PointSetsLeaveTheGeneratorAfterTheLastSeed) {
    ensurePostChain();
    setRandomSeed(20834);
    for (int i = 0; i < 64 * 3; ++i) nextRandom();
    const int expected[3] = {nextRandom(), nextRandom(), nextRandom()};

    setRandomSeed(1);
    captureConsole([] { createLensTextures(); });
    for (int value : expected) EXPECT_EQ(nextRandom(), value);
    captureConsole([] { paintLensTextures(); });  // the new targets get their pictures too
}
