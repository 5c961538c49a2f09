#include "platform/win32/transparent_image.h"

#include <map>
#include <memory>
#include <tuple>

namespace vp {

TransparentImage::TransparentImage(HBITMAP bitmap, COLORREF transparent) {
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return;
  WindowDC screen(nullptr);
  MemoryDC source(CreateCompatibleDC(screen.get()));
  picture_bitmap_.reset(CreateCompatibleBitmap(screen.get(), bm.bmWidth, bm.bmHeight));
  mask_bitmap_.reset(CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr));
  picture_.reset(CreateCompatibleDC(screen.get()));
  mask_.reset(CreateCompatibleDC(screen.get()));
  if (!source || !picture_bitmap_ || !mask_bitmap_ || !picture_ || !mask_) return;
  width_ = bm.bmWidth;
  height_ = bm.bmHeight;
  SelectObject(picture_.get(), picture_bitmap_.get());
  SelectObject(mask_.get(), mask_bitmap_.get());
  {
    SelectedObject selected(source.get(), bitmap);
    // Colour to monochrome: the pixels of the source's background colour become 1 (white).
    SetBkColor(source.get(), transparent);
    BitBlt(mask_.get(), 0, 0, width_, height_, source.get(), 0, 0, SRCCOPY);
    BitBlt(picture_.get(), 0, 0, width_, height_, source.get(), 0, 0, SRCCOPY);
  }
  // Monochrome to colour: 0 becomes the target's text colour, 1 its background colour.  The
  // picture keeps its pixels where the mask is 0 and turns black where it is 1.
  SetTextColor(picture_.get(), RGB(255, 255, 255));
  SetBkColor(picture_.get(), RGB(0, 0, 0));
  BitBlt(picture_.get(), 0, 0, width_, height_, mask_.get(), 0, 0, SRCAND);
  ok_ = true;
}

void TransparentImage::Draw(HDC dc, int x, int y) const {
  if (!ok_) return;
  // The mask clears what the picture covers (0 -> black) and keeps the rest (1 -> white); the
  // picture is then laid over it.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, x, y, width_, height_, mask_.get(), 0, 0, SRCAND);
  BitBlt(dc, x, y, width_, height_, picture_.get(), 0, 0, SRCPAINT);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

const TransparentImage* NamedTransparentImage(HINSTANCE instance, const std::string& name, COLORREF transparent) {
  using Key = std::tuple<HINSTANCE, std::string, COLORREF>;
  static std::map<Key, std::unique_ptr<TransparentImage>> loaded;
  Key key{instance, name, transparent};
  auto found = loaded.find(key);
  if (found != loaded.end()) return found->second.get();
  std::unique_ptr<TransparentImage>& slot = loaded[key];
  GdiObject bitmap(LoadImageA(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return nullptr;
  auto image = std::make_unique<TransparentImage>(static_cast<HBITMAP>(bitmap.get()), transparent);
  if (image->ok()) slot = std::move(image);
  return slot.get();
}

}  // namespace vp
