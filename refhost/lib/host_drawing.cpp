// The host's drawing: repainting a panel (its picture through the view
// headers, then every object's Draw), the render cache and the reduced
// copies, and the display bitmaps written as PNG files.
#include <algorithm>

#include "png_file.h"
#include "ref_host_internal.h"

namespace refhost {

using detail::HostFpu;
using detail::ImageEntry;
using detail::Reducer;

// Brings a panel's display bitmap up to date. A panel that shows no image, or whose bitmap is
// invalid, returns before the count goes up, so repaints counts only those that reached the
// rendering.
void Host::Impl::Repaint(int panel, bool objects) {
  int image = PanelImage(panel);
  ImageEntry* e = EntryOf(image);
  if (!e || !e->bitmap->Valid()) return;
  ++repaints;
  // GDI batches its calls, while RenderView writes straight into the bitmap's memory; drawing
  // still pending would otherwise land on top of the new picture.
  GdiFlush();
  {
    // The inner scope ends fpu before any object's Draw is called, so it covers the host's own
    // rendering only.
    HostFpu fpu;
    e->RenderView(renderCache, areaDownscale, &reducer);
  }
  if (!objects) return;
  RefList& list = *e->objects;
  // Count is read again on each pass, and null items are skipped.
  for (int32_t i = 0; i < list.Count; ++i)
    if (void* obj = list.At(i)) zarvek::call::Draw(obj);
  GdiFlush();
}

void Host::SetRenderCache(bool on) { impl_->renderCache = on; }
void Host::SetAreaDownscale(bool on) { impl_->areaDownscale = on; }
void Host::SetBackgroundReduction(HWND notify, UINT msg) {
  impl_->reducer.Start(notify, msg);
}
std::vector<int> Host::AdoptReductions() {
  Impl& d = *impl_;
  std::vector<int> images;
  for (Reducer::Job& job : d.reducer.TakeDone())
    for (size_t i = 0; i < d.entries.size(); ++i)
      if (d.entries[i].get() == job.key &&
          d.entries[i]->picture == job.picture) {
        // The key is only an entry's address, which a later entry may reuse after a removal;
        // requiring the same picture as well drops such a stale job.
        d.entries[i]->Adopt(job);
        // Several scales may be done for one image, which is still listed once.
        if (std::find(images.begin(), images.end(), static_cast<int>(i)) ==
            images.end())
          images.push_back(static_cast<int>(i));
      }
  return images;
}

void Host::Repaint(int panel) { impl_->Repaint(panel, true); }
void Host::RepaintBare(int panel) { impl_->Repaint(panel, false); }
int Host::RepaintCount() const { return impl_->repaints; }

bool Host::SaveImagePng(int image, const std::wstring& path,
                        unsigned long* error) {
  ImageEntry* e = impl_->EntryOf(image);
  DWORD code = ERROR_INVALID_PARAMETER;
  if (e && e->bitmap->Valid()) {
    GdiFlush();
    code = WritePngFile(path, e->bitmap->Bits(), e->bitmap->Width(),
                        e->bitmap->Height());
  }
  if (error) *error = code;
  return code == ERROR_SUCCESS;
}

bool Host::SavePanelPng(int panel, const std::wstring& path,
                        unsigned long* error) {
  return SaveImagePng(PanelImage(panel), path, error);
}

}  // namespace refhost
