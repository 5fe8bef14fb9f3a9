// host_report.h: what decides the pixels a host's capture draws, for the capture farm to
// hold the hosts of one video against each other.
//
//   printHostReport()  with the GL context current, prints to standard output one
//       "name: value" line each: the capture's version, the GL vendor, renderer (llvmpipe's
//       vector width taken out: at 128 and 256 bits it draws the same bytes), GL and GLSL
//       versions, the Mesa and LLVM versions in those strings ("none" without), and the
//       processor's instruction-set extensions that llvmpipe's code generator chooses from
//       (without AVX, AVX2 and F16C it rounds differently), with Mesa's override of them
//       when one is set in the environment.
#pragma once

void printHostReport();
