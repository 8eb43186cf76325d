#include "plugin/analysis.h"

#include <windows.h>

#include <memory>

#include "measure/controller.h"
#include "ui/dist_form.h"
#include "ui/window_layer.h"

namespace zarvek {

namespace {

class TheAnalysis final : public AnalysisOwner {
 public:
  void Open(HostStartInfo* start, vcl::List* images, ViewState* view,
            DisplayMap* map) {
    if (proc_) {
      proc_->Supersede();
      End();
    }
    proc_.reset(new TDistProc(*this, *start, images, view, map));
    // The library's windows belong to the host's application window.
    ApplicationHandle = proc_->State().AppHandle;
    form_ = TDistForm::CreateForm(proc_.get());
    proc_->AttachView(form_.get(), start);
  }

  TDistProc* Controller() const { return proc_.get(); }

  void Start() {
    if (proc_) proc_->Start();
  }

  void Close(uint8_t mode) {
    if (!proc_) return;
    proc_->Close(mode);
    End();
  }

  void EndForRefusal(HWND host) {
    if (!proc_) return;
    proc_->CloseForRefusal(host);
    End();
  }

  // The analysis is ending: the window goes once the messages queued
  // for it are handled, and works for no controller meanwhile.
  void ReleaseToolWindow() override {
    if (form_) form_->DetachController();
    ReleaseForm(std::move(form_));
  }

  // The user closed the tool window: the controller ends its analysis
  // and is destroyed here, and nothing of it is used after (the call that
  // brought the request returns at once).
  void CloseRequested() override {
    if (!proc_) return;
    proc_->Finish();
    End();
  }

 private:
  void End() {
    // Finish has normally released the tool window already.
    form_.reset();
    proc_.reset();
    ApplicationHandle = nullptr;
  }

  std::unique_ptr<TDistProc> proc_;
  std::unique_ptr<TDistForm> form_;
};

// Lives as long as the process: an analysis the host leaves open at
// unloading is not ended from the loader.
TheAnalysis& Owner() {
  static TheAnalysis* owner = new TheAnalysis();
  return *owner;
}

// From the first analysis on, the module stays mapped until the process
// ends, whatever the host's FreeLibrary calls: its windows (and their
// classes and tooltips) and the measurements it leaves in the host's
// lists run its code for as long as they exist.
void PinModule() {
  static bool pinned = false;
  if (pinned) return;
  HMODULE self = nullptr;
  pinned = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN |
                                  GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&pinned), &self) != 0;
}

}  // namespace

void OpenTheAnalysis(HostStartInfo* start, vcl::List* images, ViewState* view,
                     DisplayMap* map) {
  PinModule();
  Owner().Open(start, images, view, map);
}

void StartTheAnalysis() { Owner().Start(); }

void CloseTheAnalysis(uint8_t mode) { Owner().Close(mode); }

void EndTheAnalysisForRefusal(HWND host) { Owner().EndForRefusal(host); }

TDistProc* TheController() { return Owner().Controller(); }

}  // namespace zarvek
