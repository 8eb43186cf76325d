// The owner of the one open analysis: its controller and its tool window
// live here from OpenAnalysis to the end of the analysis, which comes
// through CloseAnalysis, through the user closing the tool window, or
// through another OpenAnalysis.
#pragma once
#include "family/host_records.h"

namespace zarvek {

class TDistProc;

// Ends an open analysis quietly (see TDistProc::Supersede), then opens a
// new one over the host's records: the controller, then its tool window,
// hidden, whose handle goes into start.
void OpenTheAnalysis(HostStartInfo* start, vcl::List* images, ViewState* view,
                     DisplayMap* map);
// StartAnalysis: the tool window is refreshed and shown.
void StartTheAnalysis();
// CloseAnalysis with the request byte mode; nothing without an analysis.
void CloseTheAnalysis(uint8_t mode);
// A refused OpenAnalysis: the open analysis, if any, ends as a normal
// close ends it, leaving the analysis-ended message for host to the
// refusal (see TDistProc::CloseForRefusal).
void EndTheAnalysisForRefusal(HWND host);
// The controller of the open analysis, or null.
TDistProc* TheController();

}  // namespace zarvek
