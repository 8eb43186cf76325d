// What a host's canvas holds: the colours of the pen and brush selected
// into its device context.
#pragma once
#include <windows.h>

namespace zarvek {

// Colour of the selected brush; the stock DC brush reports the DC's
// brush colour.
inline COLORREF CanvasBrushColor(HDC dc) {
  HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  if (brush == GetStockObject(DC_BRUSH)) return GetDCBrushColor(dc);
  LOGBRUSH lb = {};
  if (brush && GetObjectW(brush, sizeof(lb), &lb) == sizeof(lb))
    return lb.lbColor;
  return RGB(255, 255, 255);
}

// Colour of the selected pen; the stock DC pen reports the DC's pen
// colour.
inline COLORREF CanvasPenColor(HDC dc) {
  HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  if (pen == GetStockObject(DC_PEN)) return GetDCPenColor(dc);
  LOGPEN lp;
  if (GetObjectW(pen, sizeof lp, &lp) == sizeof lp) return lp.lopnColor;
  EXTLOGPEN ep;
  if (GetObjectW(pen, sizeof ep, &ep) > 0) return ep.elpColor;
  return RGB(0, 0, 0);
}

}  // namespace zarvek
