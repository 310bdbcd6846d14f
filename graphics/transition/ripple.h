// The ripple: a source rectangle copied at the same size while an expanding circular wave moves
// every pixel towards or away from a centre. The counter screen draws its picture through it with
// a radius that grows every frame.
#pragma once

#include <cstdint>

#include "platform/types.h"

class ISurface;

inline constexpr int kRippleDistanceRows = 600;
inline constexpr int kRippleDistanceColumns = 512;
// Amplitudes exist for every distance the distance table can give: 0 up to
// floor(sqrt(599 * 599 + 511 * 511)) = 787.
inline constexpr int kRippleAmplitudes = 788;

// Builds the distance table (entry [y][x] = floor(sqrt(x * x + y * y))) on the first call only.
void InitRippleDistanceTable();
// Entry [y][x] of the distance table; builds the table when needed.
int GetRippleDistance(int y, int x);

// Copies the source rectangle to the destination point (both already clipped), every pixel sampled
// from a point displaced by the wave whose front is at the radius, around the middle of the source
// surface moved by the centre offset. Draws nothing unless both surfaces lock and share a depth;
// samples outside the source leave the destination pixel. The opacity is not used.
void RippleBlit(ISurface* destination, ISurface* source, const POINT* centreOffset, const POINT* point,
                const RECT* srcRect, const RECT* clip, int opacity, int radius);

// The amplitudes of one call in 16.16 pixels, indexed by distance: the rings count from the front
// inwards over the radii below limit; only those within the table are stored.
void BuildRippleAmplitudes(std::int32_t (&amplitudes)[kRippleAmplitudes], int radius, int limit);
