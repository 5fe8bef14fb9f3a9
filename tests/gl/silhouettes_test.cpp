// Silhouettes on the GPU: the sprite textures as uploaded, and billboards drawn from the
// side into a small forward-like target. On a flat stand-in ground, where every pixel can
// be predicted: each drawn billboard shows its frame of the walk cycle where the billboard
// geometry puts it, the slots choose which billboards exist and which set they use, the
// two frames blend, and the whole quad writes its depth while only the animal has alpha.
// On the ship
// scene's own height field: the four animals stand apart on the landscape.
#include "passes/mesh.h"
#include "passes/silhouettes.h"
#include "passes/sprite_frames.h"
#include "runtime/runtime.h"
#include "shipped_sprites.h"
#include "sync/sync.h"
#include "terrain_harness.h"
#include "tools/generators/sprite_text.h"
#include "view/frame_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 180;
constexpr float kGround = 400.0f;  // the stand-in ground height
constexpr float kTilt = 0.13f;

// Flat ground at kGround, the two ways a height source may describe it.
const char* const kFlatFieldSource =
    "#define SPECIAL_TERRAIN 1\n"
    "float fTerrain(vec3 p, out vec3 normal, float quality, out float rawHeight)\n"
    "{ normal = vec3(0.0, 1.0, 0.0); rawHeight = 0.0; return p.y - 400.0; }\n";
const char* const kFlatHeightSource =
    "float terrain(vec2 xz) { return 408.0; }\n"  // fTerrain is measured from the origin's y of -8
    "vec3 tnormal(vec2 xz) { return vec3(0.0, 1.0, 0.0); }\n";

const int32_t kShowSlots[kSilhouetteSlots] = {1, 1, 1, -1, 1, 1, -1, -1, 0, -1};

struct ForwardPicture {
    std::vector<float> rgba, depth;  // bottom row first
    float alpha(int x, int y) const { return rgba[(size_t(y) * kWidth + size_t(x)) * 4 + 3]; }
};

class SilhouettesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setUpTerrainFrame(kWidth, kHeight);
        if (!spriteFrames48[0]) createSpriteFrames();
        horse = shippedSet("walk48.txt");
        stag = shippedSet("walk56.txt");
        const TextureFormat formats[] = {{GL_RGBA32F, GL_RGBA, GL_FLOAT, kWidth, kHeight},
                                         {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kWidth, kHeight}};
        captureConsole([&] {
            createRenderTarget(&target, {.width = kWidth, .height = kHeight, .formats = formats, .count = 2});
        });
    }

    // A renderer standing on a stand-in ground (the show's own height source belongs to the
    // ship scene's landscape).
    static SilhouetteRenderer* standInRenderer(const char* heightSource, const int32_t* slots) {
        SilhouetteRenderer* renderer = static_cast<SilhouetteRenderer*>(memAllocZeroed(1, sizeof(SilhouetteRenderer)));
        memCopy(renderer->frameSets[0], spriteFrames48, sizeof(spriteFrames48));
        memCopy(renderer->frameSets[1], spriteFrames56, sizeof(spriteFrames56));
        memCopy(renderer->slots, slots, sizeof(renderer->slots));
        SourceList* list = newSourceList();
        appendEmbeddedSources(list, {"common_uniforms.glsl", "common_noise.glsl", "common_functions.glsl"});
        appendSource(list, heightSource);
        appendEmbeddedSources(list, {"silhouette_render.glsl"});
        const std::string console = captureConsole([&] { buildProgram(&renderer->program, list, kProgramVertexFragment); });
        EXPECT_TRUE(renderer->program.linked) << console;
        EXPECT_EQ(countOf(console, "GLSL"), 0) << console;
        return renderer;
    }

    // Where billboard i's centre stands at show time 0 on the flat ground.
    static Vec3 centreOf(int i) {
        const float* o = silhouettePlacement.planeOriginAndScale;
        const float along = 436.0f * float(i) + 50.0f * std::sin(float(i));
        return Vec3(o[0], kGround + 8.0f + o[3] - 25.0f, o[2] - along);
    }

    // Looks at billboard `index` from `distance` units along +x, at show time 0.
    static ForwardPicture draw(const SilhouetteRenderer* renderer, int index, float distance, float realTime) {
        const Vec3 centre = centreOf(index);
        camera = TerrainCamera{centre + Vec3(distance, 0.0f, 0.0f), centre, Vec3(0, 1, 0), 60.0f, 10.0f, 100000.0f,
                               Vec3(0.0f, 0.906f, 0.423f), 0.0f, realTime};
        uploadCommon(camera, kWidth, kHeight);
        frameState.realTime = realTime;
        bindRenderTarget(&target, GL_FRAMEBUFFER);
        setViewport(&target);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawSilhouettes(renderer, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ForwardPicture picture;
        picture.rgba.resize(size_t(kWidth) * kHeight * 4);
        picture.depth.resize(size_t(kWidth) * kHeight);
        glBindTexture(GL_TEXTURE_2D, texture(&target, 0));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, picture.rgba.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(depthTexture(&target)));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, picture.depth.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        unbindRenderTarget();
        return picture;
    }

    // The sprite texel the billboard geometry puts under pixel (x, y), -1 off the quad, or
    // -2 nearer to the neighbouring billboards than to this one:
    // the pixel's ray meets the billboard plane x = origin x at (up, across) from the
    // billboard's centre. Turned back by the tilt that point is the quad corner's
    // interpolation, which says whether it lies on the quad; the texture coordinates are
    // (across, up) themselves, so the animal stands along the ground normal while its quad
    // leans, and the quad's corners reach a little past the sprite's edges, where the
    // texture repeats.
    static int expectedTexel(const SpriteSet& set, int frame, int index, int x, int y) {
        const Vec3 eye = camera.eye, centre = centreOf(index);
        const float halfHeight = std::tan(camera.fov * 0.5f * 3.14159265f / 180.0f) * (eye.x - centre.x);
        const float halfWidth = halfHeight * float(kWidth) / float(kHeight);
        const float worldZ = centre.z - ((float(x) + 0.5f) / kWidth * 2.0f - 1.0f) * halfWidth;  // +x camera: right is -z
        const float worldY = centre.y + ((float(y) + 0.5f) / kHeight * 2.0f - 1.0f) * halfHeight;
        const float scale = silhouettePlacement.planeOriginAndScale[3];
        const float up = (worldY - centre.y) / scale, across = (worldZ - centre.z) / scale;
        const float c = std::cos(kTilt), s = std::sin(kTilt);
        if (std::fabs(across) > 1.4f) return -2;
        const float vx = c * up - s * across, vy = s * up + c * across;
        if (std::fabs(vx) > 1.0f || std::fabs(vy) > 1.0f) return -1;
        float u = across * 0.5f + 0.5f, v = up * 0.5f + 0.5f;
        u -= std::floor(u);
        v -= std::floor(v);
        const int column = int(u * kSpriteWidth), rowFromTop = set.height - 1 - int(v * float(set.height));
        return set.texels[(size_t(frame) * size_t(set.height) + size_t(rowFromTop)) * kSpriteWidth + size_t(column)];
    }

    // Pixels where the picture's mask and frame `frame`'s texels disagree, and the animal's size.
    static void compareWithFrame(const ForwardPicture& picture, const SpriteSet& set, int frame, int index,
                                 int* mismatches, int* animal) {
        *mismatches = *animal = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int want = expectedTexel(set, frame, index, x, y);
                if (want == -2) continue;
                const bool covered = picture.alpha(x, y) > 0.5f;
                *animal += want == 1;
                *mismatches += covered != (want == 1);
            }
    }

    static RenderTarget target;
    static TerrainCamera camera;
    static SpriteSet horse, stag;
};

RenderTarget SilhouettesTest::target;
TerrainCamera SilhouettesTest::camera;
SpriteSet SilhouettesTest::horse, SilhouettesTest::stag;

}  // namespace

TEST_F(SilhouettesTest, SpriteTexturesHoldTheFramesBottomRowFirst) {
    const struct {
        const uint32_t* textures;
        const SpriteSet* set;
    } sets[] = {{spriteFrames48, &horse}, {spriteFrames56, &stag}};
    for (const auto& s : sets)
        for (int k = 0; k < kSpriteFramesPerSet; ++k) {
            glBindTexture(GL_TEXTURE_2D, s.textures[k]);
            GLint width = 0, height = 0, format = 0, filter = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
            ASSERT_EQ(width, kSpriteWidth);
            ASSERT_EQ(height, s.set->height);
            EXPECT_EQ(format, GL_R8);
            EXPECT_EQ(filter, GL_NEAREST);
            std::vector<uint8_t> texels(size_t(width) * size_t(height));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t want =
                        s.set->texels[(size_t(k) * size_t(height) + size_t(height - 1 - y)) * kSpriteWidth + size_t(x)];
                    ASSERT_EQ(texels[size_t(y) * kSpriteWidth + size_t(x)], want * 255) << "frame " << k;
                }
        }
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(SilhouettesTest, EachBillboardShowsItsFrameWhereItStands) {
    // a = 6 * realTime, frame = trunc(a + index) mod (8 for the horses of set 0, 7 for the
    // stags of set 1); whole values of a show one frame alone.
    const struct {
        const char* heightSource;
        int index;
        float realTime;
        const SpriteSet* set;
        int frame;
    } cases[] = {
        {kFlatFieldSource, 8, 1.0f, &horse, 6},        // (6 + 8) mod 8
        {kFlatFieldSource, 8, 0.5f, &horse, 3},        // (3 + 8) mod 8
        {kFlatFieldSource, 2, 1.0f, &stag, 1},         // (6 + 2) mod 7
        {kFlatFieldSource, 4, 1.5f, &stag, 6},         // (9 + 4) mod 7: the last of seven
        {kFlatHeightSource, 5, 0.0f, &stag, 5},        // ground from terrain() and tnormal()
    };
    for (const auto& c : cases) {
        SilhouetteRenderer* renderer = standInRenderer(c.heightSource, kShowSlots);
        const ForwardPicture picture = draw(renderer, c.index, 700.0f, c.realTime);
        int mismatches = 0, animal = 0;
        compareWithFrame(picture, *c.set, c.frame, c.index, &mismatches, &animal);
        EXPECT_GT(animal, 700) << "index " << c.index;
        EXPECT_LT(mismatches, animal / 10) << "index " << c.index << " frame " << c.frame;
        // Another frame of the same cycle would not match.
        int otherMismatches = 0;
        compareWithFrame(picture, *c.set, (c.frame + 2) % 7, c.index, &otherMismatches, &animal);
        EXPECT_GT(otherMismatches, 3 * mismatches + 50) << "index " << c.index;
        // Finite colour and alpha everywhere; depth over the whole quad, the animal's empty
        // surroundings too, and nowhere off it (a pixel's band at the quad's edges may go
        // either way).
        int depthOnQuad = 0, quad = 0, depthOffQuad = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = size_t(y) * kWidth + size_t(x);
                ASSERT_TRUE(std::isfinite(picture.rgba[4 * i]) && std::isfinite(picture.rgba[4 * i + 3]));
                const int want = expectedTexel(*c.set, c.frame, c.index, x, y);
                const bool written = picture.depth[i] < 1.0f;
                quad += want >= 0;
                depthOnQuad += want >= 0 && written;
                depthOffQuad += want == -1 && written;
            }
        EXPECT_GT(quad, 3 * animal) << "index " << c.index;
        EXPECT_GT(depthOnQuad, quad * 97 / 100) << "index " << c.index;
        EXPECT_LT(depthOffQuad, quad * 3 / 100) << "index " << c.index;
    }
}

TEST_F(SilhouettesTest, HalfWayBetweenFramesTheMaskBlendsBoth) {
    SilhouetteRenderer* renderer = standInRenderer(kFlatFieldSource, kShowSlots);
    const ForwardPicture picture = draw(renderer, 8, 700.0f, 1.0f + 0.5f / 6.0f);  // a = 6.5: frames 6 and 7
    int half = 0, whole = 0, halfExpected = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int a = expectedTexel(horse, 6, 8, x, y), b = expectedTexel(horse, 7, 8, x, y);
            const float alpha = picture.alpha(x, y);
            half += std::fabs(alpha - 0.5f) < 0.01f;
            whole += alpha > 0.99f;
            halfExpected += (a == 1) != (b == 1);
        }
    EXPECT_GT(whole, 1000);
    EXPECT_GT(half, halfExpected / 2);
    EXPECT_LT(half, halfExpected * 2);
}

TEST_F(SilhouettesTest, SlotsChooseTheBillboardsAndIndicesBelowTwoNeverShow) {
    // From far off to the side, all ten places in view: which ones hold an animal.
    const struct {
        int32_t slots[kSilhouetteSlots];
        bool shown[kSilhouetteSlots];
    } cases[] = {
        {{1, 1, 1, -1, 1, 1, -1, -1, 0, -1}, {false, false, true, false, true, true, false, false, true, false}},
        {{0, 0, -1, 0, -1, -1, 1, -1, -1, 1}, {false, false, false, true, false, false, true, false, false, true}},
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {}},
    };
    for (const auto& c : cases) {
        SilhouetteRenderer* renderer = standInRenderer(kFlatFieldSource, c.slots);
        const ForwardPicture picture = draw(renderer, 5, 4000.0f, 1.0f);
        // Camera on +x: world z maps to screen x, right is -z.
        const float halfWidth = std::tan(30.0f * 3.14159265f / 180.0f) * 4000.0f * float(kWidth) / float(kHeight);
        for (int i = 0; i < kSilhouetteSlots; ++i) {
            const float screenX = (0.5f - (centreOf(i).z - centreOf(5).z) / halfWidth * 0.5f) * float(kWidth);
            int covered = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = int(screenX) - 5; x <= int(screenX) + 5; ++x)
                    if (x >= 0 && x < kWidth) covered += picture.alpha(x, y) > 0.0f;
            if (c.shown[i])
                EXPECT_GT(covered, 5) << "billboard " << i;
            else
                EXPECT_EQ(covered, 0) << "billboard " << i;
        }
    }
}

TEST_F(SilhouettesTest, FourAnimalsStandOnTheShipLandscape) {
    if (!syncDevice()) initSync();
    const int bindingsBefore = syncBindingCount();
    SilhouetteRenderer* renderer = nullptr;
    const std::string console = captureConsole([&] {
        renderer = createSilhouettes("terrain_zoft_heightmap.glsl", spriteFrames48, spriteFrames56, kShowSlots);
        createSilhouettes("terrain_zoft_heightmap.glsl", spriteFrames48, spriteFrames56, kShowSlots);
    });
    EXPECT_EQ(countOf(console, "GLSL"), 0) << console;
    ASSERT_TRUE(renderer->program.linked);
    // slh_x and slh_z are bound by the first renderer only.
    EXPECT_LE(syncBindingCount() - bindingsBefore, 2);
    EXPECT_EQ(silhouettePlacement.planeOriginAndScale[0], 13838.861f);
    EXPECT_EQ(silhouettePlacement.planeOriginAndScale[2], 5336.492f);

    // From 6000 units beside the row, level with the landscape's ridge there (its slope
    // and the rising ring put the ground near y 5800): the animals of billboards 2, 4, 5 and
    // 8 stand apart from each other, somewhere in the middle of the picture.
    const float* origin = silhouettePlacement.planeOriginAndScale;
    const Vec3 middle(origin[0], 5800.0f, origin[2] - 5.0f * 436.0f);
    camera = TerrainCamera{middle + Vec3(6000.0f, 0.0f, 0.0f), middle, Vec3(0, 1, 0), 60.0f, 10.0f, 100000.0f,
                           Vec3(0.0f, 0.906f, 0.423f), 0.0f, 1.0f};
    uploadCommon(camera, kWidth, kHeight);
    bindRenderTarget(&target, GL_FRAMEBUFFER);
    setViewport(&target);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    frameState.realTime = 1.0f;
    drawSilhouettes(renderer, 0);
    std::vector<float> rgba(size_t(kWidth) * kHeight * 4);
    glBindTexture(GL_TEXTURE_2D, texture(&target, 0));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    unbindRenderTarget();
    std::vector<int> columns(kWidth, 0);
    int lowest = kHeight, highest = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (rgba[(size_t(y) * kWidth + size_t(x)) * 4 + 3] > 0.0f) {
                ++columns[size_t(x)];
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
    int animals = 0;
    for (int x = 0; x < kWidth; ++x) animals += columns[size_t(x)] && (x == 0 || !columns[size_t(x) - 1]);
    EXPECT_EQ(animals, 4);
    EXPECT_GT(lowest, kHeight / 8);
    EXPECT_LT(highest, kHeight * 7 / 8);
}
