// The polygon clipper: a polygon whose vertices are not all inside the view
// volume is cut against the planes its vertices lie outside, one plane after
// the other in the order near, left, right, top, bottom (in view space), then
// screen left, right, top and bottom (on the projected points), and handed
// back as a closed ring of screen vertices.
//
// A polygon of n vertices fills records 0 to n - 1 of a pair of clip arrays,
// the `ScreenVertex` and the `ClipVertex` halves of vertex i in record i of
// each, and record n repeats record 0 to close the ring. The plane clippers
// move the polygon from one pair to the other and back.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Four fixed arrays of 50 records; the closing copy takes one.
inline constexpr std::uint32_t kClipArrayRecords = 50;
inline constexpr std::int32_t kMostClippedVertices = kClipArrayRecords - 1;
// A convex polygon gains at most one vertex per plane, so a polygon of up to
// 40 vertices always fits; a larger one is not drawn.
inline constexpr std::int32_t kMostClipInputVertices = 40;

// The pair the caller fills with the polygon, and the spare pair.
inline constexpr std::uint32_t kScreenClipArrayA = 0x66184C;
inline constexpr std::uint32_t kViewClipArrayA = 0x661DC4;
inline constexpr std::uint32_t kScreenClipArrayB = 0x6612D4;
inline constexpr std::uint32_t kViewClipArrayB = 0x660FB4;

// The OR of the outcodes of the polygon's vertices, set by the caller.
inline constexpr GuestField<std::uint32_t> kPolygonClipMask{0x6369BC};
// The AND of the outcodes emitted by the clip step under way, cleared by any
// edge that lies wholly inside its plane: non-zero afterwards, the polygon
// has fallen wholly outside one of the planes the step was seeded with.
inline constexpr GuestField<std::uint32_t> kClipRejectWord{0x6620E4};

// Clips the polygon of *count vertices in array pair A against the planes of
// `kPolygonClipMask`, giving new vertices the attribute words that the
// polygon mode (the low five bits of the mode word) makes valid. Answers the
// `ScreenVertex` array holding the result, with its vertex count in *count,
// or 0 when the polygon was dropped (*count stays). A polygon of more than 40
// vertices is dropped unclipped.
std::uint32_t clip_polygon(std::uint32_t mode_word, std::uint32_t count);

// The plane clippers: *count vertices from the input arrays to the output
// arrays, the new count in *count; each answers the OR of the outcodes of
// the vertices it emitted (the screen clippers only the bits of the screen
// planes after their own).
std::uint32_t clip_polygon_near(std::uint32_t polygon_mode, std::uint32_t count,
                                std::uint32_t in_screen, std::uint32_t out_screen,
                                std::uint32_t in_view, std::uint32_t out_view);
std::uint32_t clip_polygon_left(std::uint32_t polygon_mode, std::uint32_t count,
                                std::uint32_t in_screen, std::uint32_t out_screen,
                                std::uint32_t in_view, std::uint32_t out_view);
std::uint32_t clip_polygon_right(std::uint32_t polygon_mode, std::uint32_t count,
                                 std::uint32_t in_screen, std::uint32_t out_screen,
                                 std::uint32_t in_view, std::uint32_t out_view);
std::uint32_t clip_polygon_top(std::uint32_t polygon_mode, std::uint32_t count,
                               std::uint32_t in_screen, std::uint32_t out_screen,
                               std::uint32_t in_view, std::uint32_t out_view);
std::uint32_t clip_polygon_bottom(std::uint32_t polygon_mode, std::uint32_t count,
                                  std::uint32_t in_screen, std::uint32_t out_screen,
                                  std::uint32_t in_view, std::uint32_t out_view);
std::uint32_t clip_polygon_screen_left(std::uint32_t polygon_mode, std::uint32_t count,
                                       std::uint32_t in_screen, std::uint32_t out_screen);
std::uint32_t clip_polygon_screen_right(std::uint32_t polygon_mode, std::uint32_t count,
                                        std::uint32_t in_screen, std::uint32_t out_screen);
std::uint32_t clip_polygon_screen_top(std::uint32_t polygon_mode, std::uint32_t count,
                                      std::uint32_t in_screen, std::uint32_t out_screen);
std::uint32_t clip_polygon_screen_bottom(std::uint32_t polygon_mode, std::uint32_t count,
                                         std::uint32_t in_screen, std::uint32_t out_screen);
