// Scaled draws between surfaces: nearest neighbour (StretchBlit) and bilinear (SmoothStretchBlit),
// for plain, colour-keyed and alpha sources and alpha destinations. Nothing here reports; the
// caller does. Source and destination must share one depth (two depths draw nothing).
#pragma once

#include "graphics/surface/surface.h"
#include "platform/types.h"

// Nothing is drawn for null surfaces or a source or destination rectangle under 2 x 2; the
// opacity is clamped to 0..255; then the source's mode chooses the dispatcher.
void StretchBlit(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect, const RECT* clip,
                 int opacity, int parameter);
void StretchBlitPlain(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                      const RECT* clip, int opacity, int parameter);
void StretchBlitKey(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                    const RECT* clip, int opacity, int parameter);
void StretchBlitAlpha(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                      const RECT* clip, int opacity, int parameter);
void StretchBlitAlphaToAlpha(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                             const RECT* clip, int opacity, int parameter);

void SmoothStretchBlit(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                       const RECT* clip, int opacity, int parameter);
void SmoothStretchBlitPlain(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                            const RECT* clip, int opacity, int parameter);
void SmoothStretchBlitKey(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                          const RECT* clip, int opacity, int parameter);
void SmoothStretchBlitAlpha(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                            const RECT* clip, int opacity, int parameter);
void SmoothStretchBlitAlphaToAlpha(ISurface* destination, ISurface* source, const RECT* destRect, const RECT* srcRect,
                                   const RECT* clip, int opacity, int parameter);
