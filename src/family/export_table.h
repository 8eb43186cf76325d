// The plug-in's export table as every host of the family loads it: each
// entry point's name, its ordinal (base 1), the bytes it removes from the
// stack (stdcall, 32-bit arguments), what it returns (Bool: a one-byte
// true; Zero32: a full 32-bit 0; None) and whether it does work or only
// answers (Work, Answer). This list is the only one: the
// module definition file is made from it at build time, the plug-in pins
// its declarations against it, and the export tests and the file check
// read it.
#pragma once

#define ZARVEK_EXPORT_TABLE(X)           \
  X(CallBack10, 1, 28, Bool, Answer)     \
  X(CallBack09, 2, 28, Bool, Answer)     \
  X(CallBack08, 3, 28, Bool, Answer)     \
  X(CallBack07, 4, 28, Bool, Answer)     \
  X(CallBack06, 5, 28, Bool, Answer)     \
  X(CallBack05, 6, 28, Bool, Answer)     \
  X(CallBack04, 7, 28, Bool, Answer)     \
  X(CallBack03, 8, 28, Bool, Answer)     \
  X(CallBack02, 9, 28, Bool, Answer)     \
  X(CallBack01, 10, 28, Bool, Answer)    \
  X(CreateAnaObj, 11, 8, Zero32, Answer) \
  X(EditOpenAna, 12, 28, Zero32, Answer) \
  X(GetNowImage, 13, 28, Zero32, Answer) \
  X(ResumeReq, 14, 28, Bool, Answer)     \
  X(SuspendReq, 15, 28, Bool, Answer)    \
  X(KeyUp, 16, 28, Bool, Answer)         \
  X(KeyPress, 17, 28, Bool, Answer)      \
  X(KeyDown, 18, 28, Bool, Work)         \
  X(ImageDblClick, 19, 28, Bool, Answer) \
  X(ImageClick, 20, 28, Bool, Answer)    \
  X(ImageWheel, 21, 28, Bool, Work)      \
  X(ImageMouseOff, 22, 28, Bool, Work)   \
  X(ImageMouseMove, 23, 28, Bool, Work)  \
  X(ImageMouseOn, 24, 28, Bool, Work)    \
  X(ChangeLevWin, 25, 28, Bool, Answer)  \
  X(ChangeImage, 26, 28, Bool, Answer)   \
  X(StartAnalysis, 27, 28, Bool, Work)   \
  X(CloseAnalysis, 28, 28, Bool, Work)   \
  X(OpenAnalysis, 29, 28, Bool, Work)    \
  X(GetVersionNo, 30, 4, None, Work)
