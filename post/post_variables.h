// post_variables.h: the show-wide animated values the post-processing chain reads.
//
// One program-wide record, `postVariables`. The frame composition binds its fields to
// their sync tracks at start-up (bindSyncVariable, in its own binding order); the fields
// start at the tracks' start values. Counts and indices are truncated toward zero where
// they are used.
//
//   bloomPasses          bl_cnt     bloom blur passes (1)
//   bloomLuminance       bl_lumi    bright-pass exposure key input (0.5)
//   bloomOffset          bl_off     bright-pass compression offset (0.5)
//   chromaticAberration  chr_abb    fringe of the final pass, pixels at the corner (0)
//   brightness           bright     final brightness factor minus one (0)
//   bloomThreshold       bl_thr     bright-pass threshold (1)
//   grade                pp_grade   colour grade 0..5 (0)
//   fogExponent          fog_exp    shading fog exponent; 0 keeps fog off (0)
//   textIndex            txt_idx    0 no text, 1 title, 2 credits (0)
//   siloDoor             silo_door  height below which streaks grow; bound by the
//                                   volcanic scene (0)
#pragma once

struct PostVariables {
    float bloomPasses = 1.0f;
    float bloomLuminance = 0.5f;
    float bloomOffset = 0.5f;
    float chromaticAberration = 0.0f;
    float brightness = 0.0f;
    float bloomThreshold = 1.0f;
    float grade = 0.0f;
    float fogExponent = 0.0f;
    float textIndex = 0.0f;
    float siloDoor = 0.0f;
};

extern PostVariables postVariables;
