{ Placing measurements as a user does: presses, moves and releases of the
  left button through the plug-in's mouse entry points, and the tool
  window's buttons clicked. }
unit placing;

{$mode delphi}

interface

{ A two-point measurement: press at point 1, two moves, release at point 2. }
procedure PlaceTwoPoint(x1, y1, x2, y2: Integer);
{ A three-point measurement: point 1 to point 2 as a drag, then a move to
  point 3 and a click there. }
procedure PlaceThreePoint(x1, y1, x2, y2, x3, y3: Integer);
{ Clicks the tool window's button id and dispatches what follows. }
procedure ClickTool(id: Integer);

implementation

uses windows, hostrecords, hostdata, hostwindow, plugincalls;

const
  ssLeft = 8;  { the left button held, bit 3 of the shift state }
var
  LeftHeld: Boolean = False;

{ A press (held) or release of the left button at x, y through export e. }
procedure MouseButton(e: Pointer; const name: string; held: Boolean; x, y: Integer);
var
  r: TMouseButtonRecord;
begin
  LeftHeld := held;
  r.Button := 0; r.Shift := 0; r.X := x; r.Y := y; r.Panel := 0;
  CallExport(e, name, @r, nil, View, @DispMap);
end;

procedure MouseOn(x, y: Integer);
begin
  MouseButton(ExpMouseOn, 'ImageMouseOn', True, x, y);
end;

{ A move carries the buttons held in its shift state, as the host's own
  shift state does. }
procedure MouseMove(x, y: Integer);
var
  r: TMouseMoveRecord;
begin
  r.Shift := 0;
  if LeftHeld then r.Shift := ssLeft;
  r.X := x; r.Y := y; r.Panel := 0;
  CallExport(ExpMouseMove, 'ImageMouseMove', @r, nil, View, @DispMap);
end;

procedure MouseOff(x, y: Integer);
begin
  MouseButton(ExpMouseOff, 'ImageMouseOff', False, x, y);
end;

procedure PlaceTwoPoint(x1, y1, x2, y2: Integer);
begin
  MouseOn(x1, y1);
  MouseMove((x1 + x2) div 2, (y1 + y2) div 2);
  MouseMove(x2, y2);
  MouseOff(x2, y2);
end;

procedure PlaceThreePoint(x1, y1, x2, y2, x3, y3: Integer);
begin
  MouseOn(x1, y1);
  MouseMove(x2, y2);
  MouseOff(x2, y2);
  MouseMove((x2 + x3) div 2, (y2 + y3) div 2);
  MouseMove(x3, y3);
  MouseOn(x3, y3);
  MouseOff(x3, y3);
end;

procedure ClickTool(id: Integer);
var
  b: HWND;
begin
  b := ToolControl(HWND(StartInfo.ToolWnd), id);
  if b <> 0 then SendMessageA(b, BM_CLICK, 0, 0);
  Pump;
end;

end.
