// Row conversions shared by the surface back ends: image rows (bottom-up, as a BMP stores them)
// into a surface (top-down) of any depth, the 24-bit BMP writer's rows, fills and alpha copies.
#pragma once

#include "platform/types.h"

class ISurface;

// Converts width x height pixels of depth srcBpp (rows bottom-up, srcPitch apart) into dst (rows
// top-down, dstPitch apart) of depth dstBpp; an unsupported pair converts nothing.
void ConvertImageRows(BYTE* dst, int dstPitch, int dstBpp, const BYTE* src, int srcPitch, int srcBpp, int width,
                      int height);

// Fills the rectangle (already clamped) with a 0x00RRGGBB colour packed for the depth.
void FillPixelRect(BYTE* bits, int pitch, int bpp, DWORD rgb, int left, int top, int right, int bottom);

// Copies source's alpha rectangle (sl, st, sr, sb) to (dl, dt) of a plane of dw x dh pixels,
// clamped to both planes (the destination rectangle only limits where it passes the plane's edge).
void CopyAlphaRect(BYTE* plane, int planePitch, int dw, int dh, ISurface* source, int dl, int dt, int dr, int db,
                   int sl, int st, int sr, int sb);

// Writes the surface as a 24-bit bottom-up BMP; false when it holds no pixels, cannot be locked or
// the file cannot be created.
bool WriteSurfaceBmp(ISurface* surface, const char* fileName);

// Bytes of a pixel row: width x bytes per pixel rounded up to 4 (depth 15 counts 2 bytes); -1 when
// the depth is unsupported or the row does not fit an int.
int CalcSurfacePitch(int width, int bpp);
// True when width x height pixels of the depth fit (positive sizes, pitch x height within an int).
bool SurfaceSizeFits(int width, int height, int bpp);
