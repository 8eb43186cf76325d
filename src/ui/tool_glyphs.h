// The glyphs of the tool window's buttons, drawn in code: the pointer,
// the two-point and three-point tools, Reset and Close. Each paints a
// w x h cell (the sizes the window gives them: 20 x 20 for the tools,
// 16 x 16 for Reset and Close).
#pragma once
#include <windows.h>

namespace zarvek::glyphs {

void PaintPointer(HDC dc, int w, int h);
void PaintLine(HDC dc, int w, int h);
void PaintAngle(HDC dc, int w, int h);
void PaintReset(HDC dc, int w, int h);
void PaintClose(HDC dc, int w, int h);

}  // namespace zarvek::glyphs
