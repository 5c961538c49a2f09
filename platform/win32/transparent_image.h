#pragma once
// Bitmaps drawn with one colour left out (the grey background of the program's icons), made ready
// once: the picture with that colour turned black, and a mask that is white where it was.  Each
// draw is then two plain blits.  (TransparentBlt makes such a mask on every call; under Wine that
// costs a few milliseconds a button.)
#include <windows.h>

#include <string>

#include "platform/win32/handles.h"

namespace vp {

class TransparentImage {
 public:
  TransparentImage(HBITMAP bitmap, COLORREF transparent);
  TransparentImage(const TransparentImage&) = delete;
  TransparentImage& operator=(const TransparentImage&) = delete;

  bool ok() const { return ok_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Draws the picture with its top left at (x, y); what is under the left-out colour stays.
  void Draw(HDC dc, int x, int y) const;

 private:
  GdiObject picture_bitmap_, mask_bitmap_;
  MemoryDC picture_, mask_;  // with the bitmaps selected
  int width_ = 0, height_ = 0;
  bool ok_ = false;
};

// The bitmap resource `name` of `instance`, prepared once and kept while the program runs; null
// when there is no such bitmap.
const TransparentImage* NamedTransparentImage(HINSTANCE instance, const std::string& name, COLORREF transparent);

}  // namespace vp
