#pragma once

// A picture that stays smooth however small it is drawn. A renderer shrinks a texture by sampling
// a few of its pixels for each one it draws: a photograph drawn at a small part of its size (a
// tour's full-size picture in a list's thumbnail) breaks up into jagged edges and broken letters.
// Drawn that small, this paintable draws a copy scaled down to the size drawn, every pixel of the
// texture counted, made once per size. Its intrinsic size stays the texture's.

#include <gtk/gtk.h>

namespace tq::desktop {

// A new reference to a paintable drawing `texture` (which it keeps).
GdkPaintable* smoothPictureNew(GdkTexture* texture);

}  // namespace tq::desktop
