// ship_uniforms.h: the uniforms of "bounded_sdf_render_ship.glsl" beyond those every SDF
// object has (passes/sdf_object.h). The scenes that draw with that render source set them
// on the object's program in their prepare callbacks.
//
//   kShipScale      666  uScale, declared by the shape source: the shape's size, which
//                        scales the hit and ambient-occlusion distances.
//   kShipOptimize   101  uOptimize: 0 lights and fogs the surface in the object's own pass;
//                        above 0 the box discard applies.
#pragma once

enum ShipUniformLocation {
    kShipOptimize = 101,
    kShipScale = 666,
};
