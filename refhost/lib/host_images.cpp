// The host's images: their records, object lists and display bitmaps,
// the panels and display slots that show them, and another plug-in's
// objects put into their lists.
#include <algorithm>
#include <cstring>

#include "foreign_object.h"
#include "ref_host_internal.h"

namespace refhost {

using detail::HostFpu;
using detail::ImageEntry;
using zarvek::ImageRecord;

namespace {

// Copies exactly four characters; no terminator is added.
void CopyCode(char (&dst)[4], const char (&src)[4]) {
  std::memcpy(dst, src, 4);
}

}  // namespace

// Builds the record, list, bitmap and picture of a new image, renders it once and returns its
// index, which is the same in entries and in the image list.
int Host::AddImage(const ImageSetup& setup) {
  Impl& d = *impl_;
  auto e = std::make_unique<ImageEntry>();
  e->rec.reset(new ImageRecord());  // zero-filled
  ImageRecord& r = *e->rec;
  // A negative view size means the picture's own size; zero is taken as given.
  const int vw = setup.viewWidth < 0 ? setup.width : setup.viewWidth;
  const int vh = setup.viewHeight < 0 ? setup.height : setup.viewHeight;
  zarvek::ImageHeader& a = r.ImageHdr;
  zarvek::ImageHeader& v = r.ViewHdr;
  a.Width = static_cast<int16_t>(setup.width);
  a.Height = static_cast<int16_t>(setup.height);
  v.Width = static_cast<int16_t>(vw);
  v.Height = static_cast<int16_t>(vh);
  a.Magnification = setup.magnification;
  v.Magnification = setup.viewMagnification;
  a.Calibration = v.Calibration = setup.calibration;
  a.PosX = setup.posX;
  a.PosY = setup.posY;
  v.PosX = setup.viewPosX;
  v.PosY = setup.viewPosY;
  a.Orientation = setup.orientation;
  v.Orientation = setup.viewOrientation;
  a.FreeAngle = setup.freeAngle;
  v.FreeAngle = setup.viewFreeAngle;
  CopyCode(a.KindCode, setup.kindCode);
  CopyCode(v.KindCode, setup.kindCode);
  CopyCode(a.AltKindCode, setup.altKindCode);
  CopyCode(v.AltKindCode, setup.altKindCode);
  r.HostSelected = setup.hostSelected ? 1 : 0;
  // The record starts zeroed, so a name that is cut at this length still ends in a zero byte.
  std::strncpy(r.FileName, setup.fileName.c_str(), zarvek::kFileNameLength - 1);
  for (int k = 0; k < zarvek::kTextBlockCount; ++k) {
    // The blocks stand below each other: Y is 4, 84, 164 and so on.
    r.TextBlockPos[k].X = 4;
    r.TextBlockPos[k].Y = 4 + 80 * k;
  }
  e->objects = std::make_unique<RefList>(true);
  e->bitmap = std::make_unique<RefBitmap>(vw, vh, d.defaults);
  // Without an object list the record holds null, yet the entry keeps its RefList, so Objects and
  // ListErrors work for every image.
  r.Objects = setup.objectList ? e->objects->AsObjectList() : nullptr;
  r.DisplayBitmap = e->bitmap->AsObject();
  e->outside = PixelOf(setup.fillColor);
  switch (setup.picture) {
    case Picture::Sample:
      e->picture = std::make_shared<PictureBuffer>(
          MakeSamplePicture(setup.width, setup.height));
      e->outside = 0x000000;
      break;
    case Picture::Decoded:
      if (setup.decoded && setup.decoded->width == setup.width &&
          setup.decoded->height == setup.height) {
        // The decoded picture is shared with the caller, not copied.
        e->picture = setup.decoded;
        break;
      }
      [[fallthrough]];  // no pixels of that size: an even grey
    case Picture::Fill:
      e->picture = std::make_shared<PictureBuffer>(
          MakeFillPicture(setup.width, setup.height, e->outside));
      break;
  }
  HostFpu fpu;
  // Render may queue a job keyed by the entry's address. Moving the unique_ptr into entries
  // afterwards leaves that address unchanged, so AdoptReductions still finds the entry.
  if (e->bitmap->Valid()) e->Render(d.areaDownscale, &d.reducer);
  d.entries.push_back(std::move(e));
  d.images.Add(&r);
  return static_cast<int>(d.entries.size()) - 1;
}

// Removes an image; those after it move down by one index.
bool Host::RemoveImage(int image) {
  Impl& d = *impl_;
  if (!d.EntryOf(image)) return false;
  // The objects go first, while the record their OwnerImage may point to still exists. The image
  // list then drops its pointer before erase destroys the record.
  d.entries[image]->objects->Clear();
  d.images.Delete(image);
  d.entries.erase(d.entries.begin() + image);
  return true;
}

int Host::ImageCount() const { return static_cast<int>(impl_->entries.size()); }

ImageRecord* Host::Image(int image) {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->rec.get() : nullptr;
}

RefList* Host::Images() { return &impl_->images; }

RefList* Host::Objects(int image) {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->objects.get() : nullptr;
}

// Slots past kMaxPanels are ignored, and panels past the given ones get slot -1, which PanelImage
// reads as showing nothing.
void Host::SetPanels(std::vector<int> slots) {
  zarvek::ViewState& v = *impl_->view;
  const int n =
      std::min<int>(static_cast<int>(slots.size()), zarvek::kMaxPanels);
  v.PanelCount = n;
  for (int p = 0; p < zarvek::kMaxPanels; ++p)
    v.Panels[p].Slot = p < n ? slots[p] : -1;
}

void Host::SetSlotImages(std::vector<int> images) {
  Impl& d = *impl_;
  d.slotImages.assign(images.begin(), images.end());
  // Slots beyond the list show nothing; keep room so that any slot a panel
  // names can be read.
  if (d.slotImages.size() < static_cast<size_t>(zarvek::kMaxPanels))
    d.slotImages.resize(zarvek::kMaxPanels, -1);
  // assign and resize may move the vector's storage, so the map's pointer has to be set again
  // after them.
  d.map.SlotImages = d.slotImages.data();
}

// Gives the image a display bitmap of another size. The new bitmap is made before anything is
// changed, so a failure leaves the old one in use. The limit of 32767 is the largest size the
// 16-bit header fields hold.
bool Host::ResizeView(int image, int viewWidth, int viewHeight) {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e || viewWidth <= 0 || viewHeight <= 0 || viewWidth > 32767 ||
      viewHeight > 32767)
    return false;
  auto bitmap =
      std::make_unique<RefBitmap>(viewWidth, viewHeight, impl_->defaults);
  if (!bitmap->Valid()) return false;
  ImageRecord& r = *e->rec;
  r.ViewHdr.Width = static_cast<int16_t>(viewWidth);
  r.ViewHdr.Height = static_cast<int16_t>(viewHeight);
  // The record points to the new bitmap before the move below destroys the old one.
  r.DisplayBitmap = bitmap->AsObject();
  e->bitmap = std::move(bitmap);
  HostFpu fpu;
  // Only the picture is rendered here; the objects appear again with the next Repaint.
  e->Render(impl_->areaDownscale, &impl_->reducer);
  return true;
}

zarvek::ViewState* Host::View() { return impl_->view.get(); }

// Stores the count as given, without the limit SetPanels applies; the redraw messages check panels
// against kMaxPanels as well.
void Host::SetRawPanelCount(int32_t count) { impl_->view->PanelCount = count; }
zarvek::DisplayMap* Host::Map() { return &impl_->map; }
int Host::PanelImage(int panel) const { return impl_->PanelImage(panel); }

HDC Host::Canvas(int image) {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->bitmap->Canvas() : nullptr;
}

int Host::BitmapWidth(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->bitmap->Width() : 0;
}

int Host::BitmapHeight(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  return e ? e->bitmap->Height() : 0;
}

// Returns 0x00RRGGBB, or 0xFFFFFFFF for a bad image or position; the mask below clears the top
// byte, so no real pixel can equal that value.
uint32_t Host::Pixel(int image, int x, int y) const {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e || !e->bitmap->Valid() || x < 0 || y < 0 || x >= e->bitmap->Width() ||
      y >= e->bitmap->Height())
    return 0xFFFFFFFF;
  GdiFlush();
  // Rows follow each other without padding: in a bitmap 100 wide, x 5 and y 2 is item 205.
  return e->bitmap->Bits()[static_cast<size_t>(y) * e->bitmap->Width() + x] &
         0x00FFFFFF;
}

// The pointer leads into the bitmap's own memory, so it ends with ResizeView or RemoveImage.
const uint32_t* Host::Pixels(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e || !e->bitmap->Valid()) return nullptr;
  GdiFlush();
  return e->bitmap->Bits();
}

bool Host::CanvasAsSet(int image) const {
  ImageEntry* e = impl_->EntryOf(image);
  return e && e->bitmap->StateAsSet();
}

// Sums the errors of the image list and of the present images' lists; those of a removed image go
// with it.
int Host::ListErrors() const {
  int n = impl_->images.Errors();
  for (auto& e : impl_->entries) n += e->objects->Errors();
  return n;
}

// Goes from panel to slot to image and checks each step, since the plug-in can reach the view
// state. The result is -1 or the index of an existing image.
int Host::Impl::PanelImage(int panel) const {
  if (panel < 0 || panel >= zarvek::kMaxPanels) return -1;
  int32_t s = view->Panels[panel].Slot;
  if (s < 0 || s >= static_cast<int32_t>(slotImages.size())) return -1;
  int image = slotImages[s];
  return EntryOf(image) ? image : -1;
}

zarvek::TAnaCombiBase* Host::AddForeignObject(int image, int32_t kindId,
                                              const char* className,
                                              bool selected, int32_t label) {
  ImageEntry* e = impl_->EntryOf(image);
  if (!e) return nullptr;
  ImageRecord& r = *e->rec;
  RefList& list = *e->objects;
  ForeignObject* obj = ForeignObject::New(kindId, className);
  // The owner and selection are set before Add, so the object is filled in when the list first
  // holds it.
  obj->OwnerImage = &r;
  obj->Selected = selected ? 1 : 0;
  // Other kinds are only appended; label has no effect on them.
  if (!IsFamilyCombi(obj)) {
    list.Add(obj);
    return obj;
  }
  // Added the way the family's plug-ins add a result block: the oldest
  // block goes when four are present, the new one takes the lowest free
  // letter, then the blocks are ranked in list order.
  auto combis = [&] {
    // The positions are collected afresh on each call, because deleting or adding an item changes
    // them.
    std::vector<int32_t> at;
    for (int32_t i = 0; i < list.Count; ++i)
      if (IsFamilyCombi(static_cast<zarvek::TAnaBase*>(list.At(i))))
        at.push_back(i);
    return at;
  };
  // Taken before the deletion; its size is still needed for CombiCount at the end, but its
  // positions are out of date once an item is deleted.
  std::vector<int32_t> before = combis();
  // New objects are appended, so the first block in the list is the oldest.
  if (before.size() >= 4) list.Delete(before.front());
  if (label == kAutoLabel) {
    auto taken = [&](int32_t n) {
      for (int32_t i : combis())
        if (static_cast<zarvek::TAnaCombiBase*>(list.At(i))->LabelIndex == n)
          return true;
      return false;
    };
    // The deletion came first, so the letter it freed can be taken. With labels 0, 1 and 3 present
    // the new block gets 2; with 0 to 3 present and 0 deleted, it gets 0.
    label = 0;
    while (taken(label)) ++label;
  }
  obj->LabelIndex = label;
  list.Add(obj);
  int32_t rank = 0;
  for (int32_t i : combis())
    static_cast<zarvek::TAnaCombiBase*>(list.At(i))->TextPos = rank++;
  // Two blocks before make three now; four before stay four, as one was deleted.
  r.CombiCount =
      before.size() >= 4 ? 4 : static_cast<int32_t>(before.size()) + 1;
  if (label >= 0 && label < 26)
    obj->SetLine(
        0, std::string(1, static_cast<char>('A' + label)) + " " +
               std::string(obj->ClassName().chars, obj->ClassName().length));
  return obj;
}

int Host::ForeignAlive() { return ForeignObject::Alive(); }

// Gives -1 for an object that Find does not know, which sets it apart from one drawn zero times.
int Host::ForeignDraws(const zarvek::TAnaBase* obj) {
  ForeignObject* f = ForeignObject::Find(obj);
  return f ? f->Draws() : -1;
}

}  // namespace refhost
