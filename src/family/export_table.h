// The plug-in's export table as every host of the family loads it: each
// entry point's name, its ordinal (base 1), the bytes it removes from the
// stack (stdcall, 32-bit arguments) and what it returns (Bool: a one-byte
// true; Zero32: a full 32-bit 0; None). This list is the only one: the
// module definition file is made from it at build time, the plug-in pins
// its declarations against it, and the export tests and the file check
// read it.
#pragma once

#define ZARVEK_EXPORT_TABLE(X)    \
  X(CallBack10, 1, 28, Bool)      \
  X(CallBack09, 2, 28, Bool)      \
  X(CallBack08, 3, 28, Bool)      \
  X(CallBack07, 4, 28, Bool)      \
  X(CallBack06, 5, 28, Bool)      \
  X(CallBack05, 6, 28, Bool)      \
  X(CallBack04, 7, 28, Bool)      \
  X(CallBack03, 8, 28, Bool)      \
  X(CallBack02, 9, 28, Bool)      \
  X(CallBack01, 10, 28, Bool)     \
  X(CreateAnaObj, 11, 8, Zero32)  \
  X(EditOpenAna, 12, 28, Zero32)  \
  X(GetNowImage, 13, 28, Zero32)  \
  X(ResumeReq, 14, 28, Bool)      \
  X(SuspendReq, 15, 28, Bool)     \
  X(KeyUp, 16, 28, Bool)          \
  X(KeyPress, 17, 28, Bool)       \
  X(KeyDown, 18, 28, Bool)        \
  X(ImageDblClick, 19, 28, Bool)  \
  X(ImageClick, 20, 28, Bool)     \
  X(ImageWheel, 21, 28, Bool)     \
  X(ImageMouseOff, 22, 28, Bool)  \
  X(ImageMouseMove, 23, 28, Bool) \
  X(ImageMouseOn, 24, 28, Bool)   \
  X(ChangeLevWin, 25, 28, Bool)   \
  X(ChangeImage, 26, 28, Bool)    \
  X(StartAnalysis, 27, 28, Bool)  \
  X(CloseAnalysis, 28, 28, Bool)  \
  X(OpenAnalysis, 29, 28, Bool)   \
  X(GetVersionNo, 30, 4, None)
