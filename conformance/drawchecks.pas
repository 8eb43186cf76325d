{ Checks of Draw by its pixels: it returns true, paints on the canvas's
  DC with the canvas's pen, and leaves the canvas's pen, brush, font,
  colours and background mode as they were. }
unit drawchecks;

{$mode delphi}

interface

{ Draw of obj, named what in the check lines. }
procedure CheckDraw(obj: Pointer; const what: string);
{ Draw of both measurements. }
procedure CheckDrawAll;

implementation

uses windows, sysutils, pluginshape, checklog, hostdata, plugincalls;

procedure CheckDraw(obj: Pointer; const what: string);
var
  pen0, brush0, font0, bmp0: HGDIOBJ;
  mode0: Integer;
  text0, back0: COLORREF;
  ok: Boolean;
  lit: Integer;
begin
  ClearBitmap;
  pen0 := GetCurrentObject(Dc, OBJ_PEN);
  brush0 := GetCurrentObject(Dc, OBJ_BRUSH);
  font0 := GetCurrentObject(Dc, OBJ_FONT);
  bmp0 := GetCurrentObject(Dc, OBJ_BITMAP);
  mode0 := GetBkMode(Dc);
  text0 := GetTextColor(Dc);
  back0 := GetBkColor(Dc);
  ok := CallDraw(obj, 'Draw ' + what);
  lit := LitPixels;
  Check('Draw of ' + what + ' returns true and paints on the canvas''s DC',
    ok and (lit > 0) and (I32(obj, offUpdateState) = 0),
    Format('result %s, %d pixels painted, UpdateState %d',
      [BoolToStr(ok, True), lit, I32(obj, offUpdateState)]));
  Check('Draw of ' + what + ' leaves the canvas''s pen, brush, font, colours and mode',
    (GetCurrentObject(Dc, OBJ_PEN) = pen0) and (GetCurrentObject(Dc, OBJ_BRUSH) = brush0) and
    (GetCurrentObject(Dc, OBJ_FONT) = font0) and (GetCurrentObject(Dc, OBJ_BITMAP) = bmp0) and
    (GetBkMode(Dc) = mode0) and (GetTextColor(Dc) = text0) and (GetBkColor(Dc) = back0));
end;

procedure CheckDrawAll;
begin
  if Dist2 <> nil then
  begin
    CheckDraw(Dist2, 'TDist2Info');
    // The leg is drawn with the canvas's pen: its end pixel has the pen's colour.
    Check('Draw of TDist2Info draws the leg with the canvas''s pen',
      PixelAt(305, 157) = $FFFF00, Format('pixel at point 2: %.6x', [PixelAt(305, 157)]));
  end;
  if Dist3 <> nil then CheckDraw(Dist3, 'TDist3Info');
end;

end.
