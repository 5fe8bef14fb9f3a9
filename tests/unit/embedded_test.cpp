// The embedded table: exact lookups, text copies, order and the two texts.
#include "resources/embedded.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// copyEmbeddedText reports one byte more than findEmbeddedFile, 488 against 487, because it counts
// the terminating zero after the text. strlen of 487 shows that no zero byte sits inside the text.
TEST(EmbeddedTable, TextsHaveTheirSizes) {
    int size = -1;
    ASSERT_NE(findEmbeddedFile("hackers.txt", &size), nullptr);
    EXPECT_EQ(size, 487);
    char* text = copyEmbeddedText("hackers.txt", &size);
    EXPECT_EQ(size, 488);
    EXPECT_EQ(std::strlen(text), 487u);
    // Offset 485 leaves the last two of the 487 bytes, so the text must end with CR LF.
    EXPECT_EQ(std::string(text + 485), "\r\n");
    memFree(text);

    // The ten characters plus the terminating zero give a size of 11.
    text = copyEmbeddedText("greetings.txt", &size);
    EXPECT_STREQ(text, "hej mamma!");
    EXPECT_EQ(size, 11);
    memFree(text);
}

// Lookups are exact: a different case, a path prefix, a missing extension, an empty name or a
// trailing space all miss.
TEST(EmbeddedTable, MissesGiveNullOrEmptyText) {
    for (const char* name : {"Hackers.txt", "texts/hackers.txt", "", "hackers", "hackers.txt "}) {
        int size = -1;
        // On a miss, findEmbeddedFile returns nullptr and still writes 0 to the size.
        EXPECT_EQ(findEmbeddedFile(name, &size), nullptr) << name;
        EXPECT_EQ(size, 0);
        // On a miss, copyEmbeddedText returns an empty, zero-terminated string of size 1 rather
        // than nullptr, and it must still be freed with memFree.
        char* text = copyEmbeddedText(name, &size);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text[0], 0);
        EXPECT_EQ(size, 1);
        memFree(text);
    }
    // A null size pointer is accepted; the copy is made without reporting its size.
    char* greetings = copyEmbeddedText("greetings.txt", nullptr);
    EXPECT_NE(greetings, nullptr);
    memFree(greetings);
}

TEST(EmbeddedTable, SortedWithoutRegardToCaseAndTextsUseCrLf) {
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // The comparison is strict, so no two names in the table may be equal when case is ignored.
    // Adding a name that differs from another only in case fails here.
    for (int i = 1; i < embeddedFileCount; ++i)
        EXPECT_LT(lower(embeddedFiles[i - 1].name), lower(embeddedFiles[i].name));
    for (int i = 0; i < embeddedFileCount; ++i) {
        const std::string name = embeddedFiles[i].name;
        // Only .glsl and .txt entries are checked for line endings; names shorter than five
        // characters are skipped before either suffix is taken.
        if (name.size() < 5 || (name.substr(name.size() - 5) != ".glsl" && name.substr(name.size() - 4) != ".txt"))
            continue;
        const unsigned char* b = embeddedFiles[i].bytes;
        // Every LF must follow a CR, so a bare LF fails, and so does an LF at byte 0.
        for (int j = 0; j < embeddedFiles[i].size; ++j) {
            if (b[j] == '\n') {
                ASSERT_TRUE(j > 0 && b[j - 1] == '\r') << name << " byte " << j;
            }
        }
    }
}

// The table holds exactly these files, in this order (sorted without regard to case).
TEST(EmbeddedTable, HoldsExactlyTheShowsFiles) {
    const char* const kNames[] = {
        "bomber_sdf.glsl", "bounded_sdf_render.glsl", "bounded_sdf_render_ship.glsl", "common_functions.glsl",
        "common_hg_sdf.glsl", "common_noise.glsl", "common_sdf.glsl", "common_simulate.glsl", "common_uniforms.glsl",
        "copy_tex.glsl", "dft3.glsl", "empty_sdf.glsl", "flock_render.glsl", "flock_simulate.glsl", "greetings.txt",
        "hackers.txt", "leviathan_sdf.glsl", "mothership_sdf.glsl", "plane_sdf.glsl", "pp_bloom_gaussian.glsl",
        "pp_bright_pass.glsl", "pp_dirty_lens.glsl", "pp_final_pass.glsl", "pp_flares_pass1.glsl",
        "pp_flares_streaks.glsl", "pp_fxaa.glsl", "pp_gather_dof_blur.glsl", "pp_gather_dof_mask.glsl",
        "pp_shading.glsl", "reminder_sdf.glsl", "silhouette_render.glsl", "song.bin", "sync_bl_cnt.track",
        "sync_bl_lumi.track", "sync_bl_off.track", "sync_bl_thr.track", "sync_bomb_t.track", "sync_bright.track",
        "sync_bump_h.track", "sync_bump_sz.track", "sync_cam_fov.track", "sync_cam_idx.track", "sync_cam_xoff.track",
        "sync_cam_yoff.track", "sync_cam_zoff.track", "sync_choco.track", "sync_chr_abb.track",
        "sync_coast_sun_x.track", "sync_dof_coc.track", "sync_dof_n.track", "sync_dof_plane.track",
        "sync_dof_scale.track", "sync_fog_exp.track", "sync_lens_ghN.track", "sync_lens_ghpow.track",
        "sync_lens_ghstep.track", "sync_lens_ghW.track", "sync_lens_haloStep.track", "sync_lens_hlAtt.track",
        "sync_lens_hlBias.track", "sync_lens_hlN.track", "sync_lens_hlStScale.track", "sync_lens_hlW.track",
        "sync_lens_hlYOff.track", "sync_lens_hlYWeight.track", "sync_pp_grade.track", "sync_scene_idx.track",
        "sync_ship_off.track", "sync_ship_off_y.track", "sync_ship_off_z.track", "sync_ship_rot_x.track",
        "sync_ship_rot_y.track", "sync_ship_rot_z.track", "sync_silo_door.track", "sync_slh_x.track",
        "sync_slh_z.track", "sync_time.track", "sync_txt_fade.track", "sync_txt_idx.track", "telephone_tower_sdf.glsl",
        "terrain_coast.glsl", "terrain_coast_height.glsl", "terrain_monument.glsl", "terrain_mother_ship.glsl",
        "terrain_reminder.glsl", "terrain_reminder_height.glsl", "terrain_telephone.glsl", "terrain_textura.glsl",
        "terrain_volcanic.glsl", "terrain_volcanic_height.glsl", "terrain_zoft_buf_a.glsl",
        "terrain_zoft_heightmap.glsl", "terrain_zoft_main.glsl", "tex_circle.glsl", "tex_dirt.glsl", "tex_dirt2.glsl",
        "tex_dirt3.glsl", "tex_tiles.glsl", "towers_sdf.glsl", "wires_center.glsl", "wires_center_hor.glsl",
        "wires_generate_geometry.glsl", "wires_phone.glsl", "wires_render.glsl", "wires_simulate.glsl",
        "wires_standard.glsl",
    };
    // The count is checked when compiling, so the list and the number 106 must change together.
    static_assert(std::size(kNames) == 106);
    const std::vector<std::string> wanted(std::begin(kNames), std::end(kNames));
    std::vector<std::string> table;
    for (int i = 0; i < embeddedFileCount; ++i) table.emplace_back(embeddedFiles[i].name);
    std::string missing, extra;
    // Names are gathered into missing and extra lists, so a failure names each wrong file instead
    // of only reporting a mismatch.
    for (const std::string& name : wanted)
        if (std::find(table.begin(), table.end(), name) == table.end()) missing += " " + name;
    for (const std::string& name : table)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) extra += " " + name;
    EXPECT_EQ(missing, "") << "missing from the table";
    EXPECT_EQ(extra, "") << "in the table but not a file of the show";
    // Equal sets are not enough: this comparison also requires the table's order to match the list
    // exactly.
    EXPECT_EQ(table, wanted);
}
