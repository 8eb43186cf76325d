{ A host written in Object Pascal that checks Zarvek.dll's binary contract
  with declarations of its own: the records, the host's list, bitmap and
  canvas objects with class tables of the classic layout, another
  plug-in's result block, and the slots of the measurement objects called
  through procedural types declared register. Every call into the DLL goes
  through the call guard, which reports what the callee failed to keep.

  Usage: zarvek_conformance [path of Zarvek.dll]
  Prints one line per check and "N passed, M failed"; exit code 1 on any
  failure. }
program zarvek_conformance;

{$mode delphi}
{$asmmode intel}
{$apptype console}

uses windows, sysutils, math, callguard, hostrecords, hostshape;

{ ---- the plug-in's side, as declared here ---- }

type
  TExport7 = function(a1, a2, a3, a4, a5, a6, a7: Pointer): Boolean; stdcall;

  TDrawSlot = function(Self: Pointer): Boolean; register;
  TCreateSlot = function(Cls: Pointer; Flag: ShortInt): Pointer; register;
  TPlainSlot = procedure(Self: Pointer); register;
  TPartActionSlot = function(Self: Pointer; Part: LongInt): LongInt; register;
  TCreateWithSlot = function(Cls: Pointer; Flag: ShortInt;
    KindId, SubId: LongInt): Pointer; register;
  TAssignSlot = procedure(Self, Source: Pointer); register;
  THitTestSlot = function(Self: Pointer; Mode, X, Y: LongInt;
    Cursor: PSmallInt; Part: PLongInt): LongInt; register;
  TEditSlot = procedure(Self: Pointer; Op, Part, X, DownX, Y, DownY: LongInt); register;

const
  slotDraw = 5;
  slotCreate = 6;
  slotBuildText = 7;
  slotPartAction = 8;
  slotCreateWith = 9;
  slotAssign = 11;
  slotHitTest = 12;
  slotEdit = 13;
  slotCalculate = 14;

  { Object fields. }
  offKindId = 4;
  offSubId = 8;
  offSelected = 13;
  offOwnerImage = 16;
  offTextPos = 24;
  offLabelIndex = 28;
  offLines = 32;
  offPlaceState = 232;
  offEditCopy = 236;
  offMeasureKind = 240;
  offUpdateState = 244;
  { TDist2Info }
  offDistance = 248;
  offLineAngle = 264;
  offPoints2 = 276;
  { TDist3Info }
  offDistance12 = 248;
  offDistance13 = 264;
  offVertexAngle = 280;
  offPoints3 = 292;

  MsgAnalysisEnded = $1400;
  MsgHostControls = $1402;
  MsgRedrawPanel = $1410;
  MsgSetCursor = $1415;
  MsgRedrawPanels = $1416;

  { Control identifiers of the tool window. }
  idDist2SpeedButton = 1011;
  idDist3SpeedButton = 1012;

  ImgW = 400;
  ImgH = 300;
  HostKindId = 8;
  HostSubId = 77;
  Absent = -9999;

{ ---- results ---- }

var
  Passed, Failed: Integer;

procedure Check(const name: string; ok: Boolean; const detail: string = '');
begin
  if ok then
  begin
    Inc(Passed);
    WriteLn('PASS ', name);
  end
  else
  begin
    Inc(Failed);
    if detail <> '' then WriteLn('FAIL ', name, ': ', detail)
    else WriteLn('FAIL ', name);
  end;
  Flush(Output);
end;

{ Every guarded call is counted; what a callee did not keep is noted. }
var
  GuardedCalls: Integer;
  GuardFaults: string;

procedure Track(const what: string);
var
  f: string;
begin
  Inc(GuardedCalls);
  f := LastCallFault;
  if f <> '' then GuardFaults := GuardFaults + ' [' + what + ':' + f + ']';
end;

{ ---- host window and its messages ---- }

type
  TLoggedMsg = record
    Msg: UINT;
    WParam: LongInt;
    Sent: Boolean;
    Block: array[0..127] of Byte;
  end;

var
  MsgLog: array of TLoggedMsg;
  { The message Pump is dispatching: one that came through the queue was
    posted. A message sent from this thread reaches the window procedure
    directly (InSendMessage tells only of sends from other threads). }
  PumpedWnd: HWND;
  PumpedMsg: UINT;

function HostWndProc(wnd: HWND; msg: UINT; wp: WPARAM; lp: LPARAM): LRESULT; stdcall;
var
  e: TLoggedMsg;
begin
  if (msg >= MsgAnalysisEnded) and (msg <= MsgRedrawPanels) then
  begin
    FillChar(e, SizeOf(e), 0);
    e.Msg := msg;
    e.WParam := LongInt(wp);
    e.Sent := not ((wnd = PumpedWnd) and (msg = PumpedMsg));
    if (lp <> 0) and (msg <> MsgSetCursor) then Move(Pointer(lp)^, e.Block, 128);
    SetLength(MsgLog, Length(MsgLog) + 1);
    MsgLog[High(MsgLog)] := e;
    Result := 0;
    Exit;
  end;
  Result := DefWindowProcA(wnd, msg, wp, lp);
end;

function MakeHostWindow: HWND;
var
  wc: TWndClassA;
begin
  FillChar(wc, SizeOf(wc), 0);
  wc.lpfnWndProc := @HostWndProc;
  wc.hInstance := HInstance;
  wc.lpszClassName := 'ZarvekConformanceHost';
  RegisterClassA(wc);
  Result := CreateWindowExA(0, 'ZarvekConformanceHost', 'conformance host',
    WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, HInstance, nil);
end;

procedure Pump;
var
  m: TMsg;
begin
  while PeekMessageA(m, 0, 0, 0, PM_REMOVE) do
  begin
    TranslateMessage(m);
    PumpedWnd := m.hwnd;
    PumpedMsg := m.message;
    DispatchMessageA(m);
    PumpedWnd := 0;
    PumpedMsg := 0;
  end;
end;

{ ---- a refusal would come as a message box: read it and close it ---- }

var
  MainThread: DWORD;
  WatchStop: Boolean;
  BoxText: string;

function CollectText(wnd: HWND; lp: LPARAM): BOOL; stdcall;
var
  buf: array[0..511] of AnsiChar;
begin
  buf[0] := #0;
  GetWindowTextA(wnd, buf, SizeOf(buf));
  if buf[0] <> #0 then BoxText := BoxText + ' ' + StrPas(buf);
  Result := True;
end;

function FindBox(wnd: HWND; lp: LPARAM): BOOL; stdcall;
var
  cls: array[0..63] of AnsiChar;
begin
  GetClassNameA(wnd, cls, SizeOf(cls));
  if (StrPas(cls) = '#32770') and IsWindowVisible(wnd) then
  begin
    EnumChildWindows(wnd, @CollectText, 0);
    if BoxText = '' then BoxText := ' (a dialog without text)';
    PostMessageA(wnd, WM_COMMAND, IDOK, 0);
    PostMessageA(wnd, WM_CLOSE, 0, 0);
  end;
  Result := True;
end;

function Watch(p: Pointer): PtrInt;
begin
  while not WatchStop do
  begin
    EnumThreadWindows(MainThread, @FindBox, 0);
    Sleep(50);
  end;
  Result := 0;
end;

{ ---- finding the tool window's controls ---- }

var
  FoundControl: HWND;

function FindById(wnd: HWND; lp: LPARAM): BOOL; stdcall;
begin
  Result := True;
  if GetDlgCtrlID(wnd) = LongInt(lp) then
  begin
    FoundControl := wnd;
    Result := False;
  end;
end;

function ToolControl(tool: HWND; id: Integer): HWND;
begin
  FoundControl := 0;
  EnumChildWindows(tool, @FindById, id);
  Result := FoundControl;
end;

{ ---- the host's data ---- }

var
  Dll: HMODULE;
  ExpOpen, ExpStart, ExpClose, ExpMouseOn, ExpMouseMove, ExpMouseOff: Pointer;

  StartInfo: THostStartInfo;
  CloseReq: TCloseRequest;
  Image: PImageRecord;
  View: PViewState;
  DispMap: TDisplayMap;
  SlotImages: array[0..3] of LongInt;
  ImageList, ObjList: THostList;

  Dc: HDC;
  Dib: HBITMAP;
  Pixels: PLongWord;
  Pen: HPEN;
  Brush: HBRUSH;
  Font: HFONT;
  Cross: Pointer;

function Slot(obj: Pointer; n: Integer): Pointer;
begin
  Result := TableEntry(ClassOfObj(obj), 4 * n);
end;

function I32(obj: Pointer; off: Integer): LongInt;
begin
  Result := PLongInt(PByte(obj) + off)^;
end;

procedure SetI32(obj: Pointer; off: Integer; v: LongInt);
begin
  PLongInt(PByte(obj) + off)^ := v;
end;

function Ext(obj: Pointer; off: Integer): Extended;
begin
  Result := PExtended(PByte(obj) + off)^;
end;

function SameExt(a, b: Extended): Boolean;
begin
  Result := CompareMem(@a, @b, 10);
end;

function ExtText(v: Extended): string;
var
  b: array[0..9] of Byte absolute v;
  i: Integer;
begin
  Result := FloatToStrF(v, ffGeneral, 21, 0) + ' (';
  for i := 9 downto 0 do Result := Result + IntToHex(b[i], 2);
  Result := Result + ')';
end;

procedure BuildHost;
var
  bi: TBitmapInfo;
  bits: Pointer;
  hdr: ^TImageHeader;
  k: Integer;
begin
  MakeHostClasses;

  Image := AllocMem(SizeOf(TImageRecord));
  StrPCopy(Image^.FileName, 'C:\images\cells.tif');
  for k := 0 to 1 do
  begin
    if k = 0 then hdr := @Image^.ImageHdr else hdr := @Image^.ViewHdr;
    hdr^.KindCode := 'ABCD';
    hdr^.AltKindCode := 'WXYZ';
    hdr^.Magnification := 1000;
    hdr^.Calibration := 1.28;
    hdr^.PosX := 0;
    hdr^.PosY := 0;
    hdr^.Width := ImgW;
    hdr^.Height := ImgH;
    hdr^.Orientation := 0;
    hdr^.FreeAngle := 0;
  end;
  for k := 0 to 3 do
  begin
    Image^.TextBlockPos[k].X := 4;
    Image^.TextBlockPos[k].Y := 4 + 72 * k;
  end;

  // The display bitmap: a 32-bit top-down DIB in a memory DC with the
  // host's pen, brush and font selected.
  FillChar(bi, SizeOf(bi), 0);
  bi.bmiHeader.biSize := SizeOf(TBitmapInfoHeader);
  bi.bmiHeader.biWidth := ImgW;
  bi.bmiHeader.biHeight := -ImgH;
  bi.bmiHeader.biPlanes := 1;
  bi.bmiHeader.biBitCount := 32;
  bi.bmiHeader.biCompression := BI_RGB;
  Dc := CreateCompatibleDC(0);
  bits := nil;
  Dib := CreateDIBSection(Dc, bi, DIB_RGB_COLORS, bits, 0, 0);
  Pixels := bits;
  SelectObject(Dc, Dib);
  Pen := CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  Brush := CreateSolidBrush(RGB(0, 0, 128));
  Font := CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, 'Arial');
  SelectObject(Dc, Pen);
  SelectObject(Dc, Brush);
  SelectObject(Dc, Font);
  SetTextColor(Dc, RGB(255, 255, 255));
  SetBkColor(Dc, RGB(0, 0, 128));
  SetBkMode(Dc, OPAQUE);
  Image^.DisplayBitmap := NewBitmap(Dc);

  // The image's objects: another plug-in's block A first; capacity 1, so
  // the plug-in's first append has to grow the list.
  ObjList := NewList(HostTObjectList, 1, True);
  Cross := NewForeignCross(10, 0, 0);
  SetI32(Cross, offOwnerImage, LongInt(PtrUInt(Image)));
  ListPut(ObjList, Cross);
  Image^.Objects := ObjList;
  Image^.CombiCount := 1;

  ImageList := NewList(HostTList, 4, False);
  ListPut(ImageList, Image);

  View := AllocMem(SizeOf(TViewState));
  View^.PreviewColor := $00FFFF;
  View^.ToolLeft := 600;
  View^.ToolTop := 80;
  View^.PanelCount := 1;
  View^.Panels[0].Slot := 0;
  SlotImages[0] := 0;
  DispMap.SlotImages := @SlotImages[0];
end;

procedure ClearBitmap;
begin
  FillChar(Pixels^, ImgW * ImgH * 4, 0);
  GdiFlush;
end;

function LitPixels: Integer;
var
  i: Integer;
  p: PLongWord;
begin
  GdiFlush;
  Result := 0;
  p := Pixels;
  for i := 0 to ImgW * ImgH - 1 do
  begin
    if (p^ and $FFFFFF) <> 0 then Inc(Result);
    Inc(p);
  end;
end;

function PixelAt(x, y: Integer): LongWord;
begin
  GdiFlush;
  Result := PLongWord(PByte(Pixels) + (y * ImgW + x) * 4)^ and $FFFFFF;
end;

{ ---- calls into the plug-in ---- }

function CallExport(e: Pointer; const name: string; a1, a2, a3, a6: Pointer): Boolean;
begin
  Result := TExport7(Guarded(e, 28))(a1, a2, a3, nil, nil, a6, nil);
  Track(name);
end;

const
  ssLeft = 8;  { the left button held, bit 3 of the shift state }
var
  LeftHeld: Boolean = False;

procedure MouseOn(x, y: Integer);
var
  r: TMouseButtonRecord;
begin
  LeftHeld := True;
  r.Button := 0; r.Shift := 0; r.X := x; r.Y := y; r.Panel := 0;
  CallExport(ExpMouseOn, 'ImageMouseOn', @r, nil, View, @DispMap);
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
var
  r: TMouseButtonRecord;
begin
  LeftHeld := False;
  r.Button := 0; r.Shift := 0; r.X := x; r.Y := y; r.Panel := 0;
  CallExport(ExpMouseOff, 'ImageMouseOff', @r, nil, View, @DispMap);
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

function CallDraw(obj: Pointer; const what: string): Boolean;
begin
  Result := TDrawSlot(Guarded(Slot(obj, slotDraw), 0))(obj);
  Track(what);
end;

procedure CallPlain(obj: Pointer; n: Integer; const what: string);
begin
  TPlainSlot(Guarded(Slot(obj, n), 0))(obj);
  Track(what);
end;

function CallCreateWith(cls: Pointer; const what: string): Pointer;
begin
  Result := TCreateWithSlot(Guarded(TableEntry(cls, 4 * slotCreateWith), 4))(
    cls, 1, HostKindId, HostSubId);
  Track(what);
end;

procedure CallAssign(obj, src: Pointer; const what: string);
begin
  TAssignSlot(Guarded(Slot(obj, slotAssign), 0))(obj, src);
  Track(what);
end;

procedure CallEdit(obj: Pointer; op, part, x, downX, y, downY: LongInt);
begin
  TEditSlot(Guarded(Slot(obj, slotEdit), 16))(obj, op, part, x, downX, y, downY);
  Track('Edit');
end;

procedure Release(obj: Pointer; const what: string);
var
  f: string;
begin
  f := FreeObject(obj);
  Inc(GuardedCalls);
  if f <> '' then GuardFaults := GuardFaults + ' [' + what + ':' + f + ']';
end;

{ ---- what the results should be, computed here ---- }

function PixelLength: Extended;
var
  cal, w: Extended;
  m512: LongInt;
begin
  cal := Image^.ImageHdr.Calibration;
  w := Image^.ImageHdr.Width;
  m512 := LongInt(Image^.ImageHdr.Magnification) * 512;
  Result := ((cal * 1000) * w) / m512;
end;

function HypotOf(dx, dy: LongInt): Extended;
var
  a, b, t: Extended;
begin
  a := Abs(dx);
  b := Abs(dy);
  if a < b then
  begin
    t := a; a := b; b := t;
  end;
  if a = 0 then
    Result := 0
  else
  begin
    t := b / a;
    Result := a * Sqrt(1 + t * t);
  end;
end;

function Degrees(r: Extended): Extended;
var
  piX: Extended;
begin
  piX := Pi;
  Result := (r * 180) / piX;
end;

procedure Expect2(x1, y1, x2, y2: LongInt; out dist, angle: Extended);
var
  lx, ly, rx, ry: LongInt;
  a, b, q: Extended;
begin
  dist := HypotOf(x2 - x1, y2 - y1) * PixelLength;
  if y2 = y1 then angle := 0
  else if x2 = x1 then angle := 90
  else
  begin
    if x1 < x2 then
    begin
      lx := x1; ly := y1; rx := x2; ry := y2;
    end
    else
    begin
      lx := x2; ly := y2; rx := x1; ry := y1;
    end;
    a := ly - ry;
    b := rx - lx;
    q := a / b;
    angle := Degrees(ArcTan(q));
  end;
end;

procedure Expect3(x1, y1, x2, y2, x3, y3: LongInt; out d12, d13, vertex: Extended);
var
  a, b, c, t: Extended;
begin
  a := HypotOf(x2 - x1, y2 - y1);
  d12 := a * PixelLength;
  b := HypotOf(x3 - x1, y3 - y1);
  c := HypotOf(x3 - x2, y3 - y2);
  d13 := b * PixelLength;
  if (a = 0) or (b = 0) then
    vertex := 0
  else
  begin
    t := (a * a + b * b - c * c) / ((a * 2) * b);
    if t < -1 then t := -1 else if t > 1 then t := 1;
    vertex := Degrees(ArcTan2(Sqrt(1 - t * t), t));
  end;
end;

function CoordText(v: LongInt): string;
begin
  Result := IntToStr(Abs(v));
  while Length(Result) < 3 do Result := '0' + Result;
  if v < 0 then Result := '-' + Result else Result := '+' + Result;
end;

function ShownX(x: LongInt): string;
begin
  Result := CoordText(x - Image^.ImageHdr.Width div 2);
end;

function ShownY(y: LongInt): string;
begin
  Result := CoordText(Image^.ImageHdr.Height div 2 - y);
end;

function DistText(v: Extended): string;
begin
  Result := FloatToStrF(v, ffFixed, 18, 1);
end;

function AngleText(v: Extended): string;
begin
  Result := FloatToStrF(v, ffFixed, 18, 1);
  if (Result <> '') and (Result[1] = '-') and (StrToFloat(Copy(Result, 2, 99)) = 0) then
    Delete(Result, 1, 1);
  if (Result = '') or (Result[1] <> '-') then Result := '+' + Result;
end;

type
  TSixLines = array[0..5] of string;

function LinesOf(obj: Pointer): TSixLines;
var
  i: Integer;
begin
  for i := 0 to 5 do
    Result[i] := PShortString(PByte(obj) + offLines + 33 * i)^;
end;

function LinesDiffer(const got, want: TSixLines): string;
var
  i: Integer;
begin
  Result := '';
  for i := 0 to 5 do
    if got[i] <> want[i] then
      Result := Result + Format(' line %d "%s", not "%s";', [i, got[i], want[i]]);
end;

function Text2(obj: Pointer): TSixLines;
var
  L: string;
  x1, y1, x2, y2: LongInt;
begin
  L := Chr(65 + I32(obj, offLabelIndex));
  x1 := I32(obj, offPoints2); y1 := I32(obj, offPoints2 + 4);
  x2 := I32(obj, offPoints2 + 8); y2 := I32(obj, offPoints2 + 12);
  Result[0] := L + '1:' + ShownX(x1) + ',' + ShownY(y1);
  Result[1] := L + '2:' + ShownX(x2) + ',' + ShownY(y2);
  Result[2] := L + '1-' + L + '2=' + DistText(Ext(obj, offDistance));
  Result[3] := '<=' + AngleText(Ext(obj, offLineAngle));
  Result[4] := '';
  Result[5] := '';
end;

function Text3(obj: Pointer): TSixLines;
var
  L: string;
  p: PLongInt;
begin
  L := Chr(65 + I32(obj, offLabelIndex));
  p := PLongInt(PByte(obj) + offPoints3);
  Result[0] := L + '1:' + ShownX(p[0]) + ',' + ShownY(p[1]);
  Result[1] := L + '2:' + ShownX(p[2]) + ',' + ShownY(p[3]);
  Result[2] := L + '3:' + ShownX(p[4]) + ',' + ShownY(p[5]);
  Result[3] := L + '1-' + L + '2=' + DistText(Ext(obj, offDistance12));
  Result[4] := L + '1-' + L + '3=' + DistText(Ext(obj, offDistance13));
  Result[5] := '<' + L + '1=' + AngleText(Ext(obj, offVertexAngle));
end;

function PointsText(obj: Pointer; first, count: Integer): string;
var
  i: Integer;
begin
  Result := '';
  for i := 0 to count - 1 do
  begin
    if i > 0 then Result := Result + ',';
    Result := Result + IntToStr(I32(obj, first + 4 * i));
  end;
end;

function HasPoints(obj: Pointer; first: Integer; const want: array of LongInt): Boolean;
var
  i: Integer;
begin
  Result := True;
  for i := 0 to High(want) do
    if I32(obj, first + 4 * i) <> want[i] then Result := False;
end;

function WantText(const want: array of LongInt): string;
var
  i: Integer;
begin
  Result := '';
  for i := 0 to High(want) do
  begin
    if i > 0 then Result := Result + ',';
    Result := Result + IntToStr(want[i]);
  end;
end;

{ ---- messages ---- }

function BlockI32(const m: TLoggedMsg; off: Integer): LongInt;
begin
  Result := PLongInt(@m.Block[off])^;
end;

function BlockI16(const m: TLoggedMsg; off: Integer): SmallInt;
begin
  Result := PSmallInt(@m.Block[off])^;
end;

const
  RedrawFlags: array[0..10] of Byte = (0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1);

function FlagsAt(const m: TLoggedMsg; off: Integer): Boolean;
var
  i: Integer;
begin
  Result := True;
  for i := 0 to 10 do
    if m.Block[off + i] <> RedrawFlags[i] then Result := False;
end;

{ Whether message m is the one described: kind and parameters. }
function MessageIs(const m: TLoggedMsg; msg: UINT; wp: LongInt): Boolean;
var
  i: Integer;
  ok: Boolean;
begin
  Result := False;
  if (m.Msg <> msg) or (m.WParam <> wp) then Exit;
  case msg of
    MsgHostControls:
      begin
        ok := m.Sent;
        for i := 0 to 7 do
          if m.Block[i] <> Ord(wp = 0) then ok := False;
        Result := ok;
      end;
    MsgRedrawPanel:
      Result := m.Sent and (BlockI32(m, 0) = 0) and (BlockI32(m, 4) = 0) and
        (BlockI32(m, 8) = 1) and (BlockI32(m, 12) = 9) and (BlockI32(m, 16) = 10) and
        (BlockI32(m, 20) = 10) and FlagsAt(m, 28);
    MsgRedrawPanels:
      begin
        ok := m.Sent and (BlockI32(m, 0) = 0);
        for i := 1 to 24 do
          if BlockI32(m, 4 * i) <> -1 then ok := False;
        Result := ok and (BlockI16(m, 100) = 1) and (BlockI16(m, 102) = 9) and
          (BlockI16(m, 104) = 10) and (BlockI16(m, 106) = 10) and FlagsAt(m, 112);
      end;
    MsgSetCursor:
      Result := m.Sent;
    MsgAnalysisEnded:
      Result := not m.Sent;
  end;
end;

function MsgName(const m: TLoggedMsg): string;
begin
  Result := Format('%.4x(%d%s)', [m.Msg, m.WParam, BoolToStr(m.Sent, '', ',posted')]);
end;

{ The messages since index from contain the wanted ones in this order
  (others may come between). }
function MessagesInOrder(from: Integer; const kinds: array of UINT;
  const wps: array of LongInt): string;
var
  i, k: Integer;
  seen: string;
begin
  k := 0;
  seen := '';
  for i := from to High(MsgLog) do
  begin
    seen := seen + ' ' + MsgName(MsgLog[i]);
    if (k <= High(kinds)) and MessageIs(MsgLog[i], kinds[k], wps[k]) then Inc(k);
  end;
  if k > High(kinds) then Result := ''
  else Result := Format('wanted %.4x(%d) next; got%s', [kinds[k], wps[k], seen]);
end;

{ ---- the checks ---- }

var
  Dist2, Dist3: Pointer;   // the placed measurements B and C
  Dist2Class, Dist3Class: Pointer;

procedure CheckOpen;
var
  ok: Boolean;
  from: Integer;
begin
  from := Length(MsgLog);
  ok := CallExport(ExpOpen, 'OpenAnalysis', @StartInfo, ImageList, View, @DispMap);
  Pump;
  Check('OpenAnalysis accepts the host (TList, TObjectList, TBitmap with TCanvas)',
    ok and (BoxText = '') and IsWindow(HWND(StartInfo.ToolWnd)),
    Format('result %s, tool window %x, message box:%s',
      [BoolToStr(ok, True), StartInfo.ToolWnd, BoxText]));
  Check('OpenAnalysis sends cursor 38 (two-point tool)',
    MessagesInOrder(from, [MsgSetCursor], [38]) = '',
    MessagesInOrder(from, [MsgSetCursor], [38]));
  ok := CallExport(ExpStart, 'StartAnalysis', nil, nil, nil, nil);
  Pump;
  Check('StartAnalysis shows the tool window',
    ok and IsWindowVisible(HWND(StartInfo.ToolWnd)));
end;

procedure CheckPlacement;
var
  from: Integer;
  s: string;
begin
  from := Length(MsgLog);
  PlaceTwoPoint(188, 116, 305, 157);
  Pump;
  s := MessagesInOrder(from,
    [MsgHostControls, MsgRedrawPanel, MsgRedrawPanels, MsgHostControls, MsgSetCursor],
    [1, 0, 0, 0, 0]);
  Check('two-point placement: host messages and their blocks', s = '', s);
  Dist2 := nil;
  if ObjList.FCount >= 2 then Dist2 := ObjList.FList^[1];
  Check('two-point placement appends one object through Grow and Notify(lnAdded)',
    (ObjList.FCount = 2) and (GrowCalls = 1) and (Length(NotifyLog) = 1) and
    (NotifyLog[0].Item = Dist2) and (NotifyLog[0].Action = lnAdded) and
    (NotifyLog[0].CountAtCall = 2) and (ObjList.FList^[0] = Cross),
    Format('count %d, Grow calls %d, Notify calls %d',
      [ObjList.FCount, GrowCalls, Length(NotifyLog)]));
  if Dist2 = nil then Exit;
  Dist2Class := ClassOfObj(Dist2);
  Check('two-point measurement: fields after placing',
    (ClassNameOf(Dist2Class) = 'TDist2Info') and (I32(Dist2, offKindId) = HostKindId) and
    (I32(Dist2, offSubId) = HostSubId) and (PByte(Dist2)[offSelected] = 1) and
    (I32(Dist2, offOwnerImage) = LongInt(PtrUInt(Image))) and
    (I32(Dist2, offPlaceState) = 0) and (I32(Dist2, offMeasureKind) = 10) and
    (I32(Dist2, offLabelIndex) = 1) and (I32(Dist2, offTextPos) = 1) and
    (Image^.CombiCount = 2) and HasPoints(Dist2, offPoints2, [188, 116, 305, 157]),
    Format('class %s, kind %d, selected %d, place %d, letter %d, pos %d, combi %d, points %s',
      [ClassNameOf(Dist2Class), I32(Dist2, offKindId), PByte(Dist2)[offSelected],
       I32(Dist2, offPlaceState), I32(Dist2, offLabelIndex), I32(Dist2, offTextPos),
       Image^.CombiCount, PointsText(Dist2, offPoints2, 4)]));

  from := Length(MsgLog);
  ClickTool(idDist3SpeedButton);
  PlaceThreePoint(210, 160, 330, 185, 150, 60);
  Pump;
  s := MessagesInOrder(from,
    [MsgSetCursor, MsgHostControls, MsgRedrawPanel, MsgRedrawPanels, MsgHostControls,
     MsgSetCursor], [38, 1, 0, 0, 0, 0]);
  Check('three-point placement: host messages and their blocks', s = '', s);
  Dist3 := nil;
  if ObjList.FCount >= 3 then Dist3 := ObjList.FList^[2];
  Check('three-point placement appends one object', (ObjList.FCount = 3) and
    (Length(NotifyLog) = 2) and (NotifyLog[1].Item = Dist3) and
    (NotifyLog[1].Action = lnAdded), Format('count %d, Notify calls %d',
      [ObjList.FCount, Length(NotifyLog)]));
  if Dist3 = nil then Exit;
  Dist3Class := ClassOfObj(Dist3);
  Check('three-point measurement: fields after placing',
    (ClassNameOf(Dist3Class) = 'TDist3Info') and (I32(Dist3, offKindId) = HostKindId) and
    (PByte(Dist3)[offSelected] = 1) and (PByte(Dist2)[offSelected] = 0) and
    (I32(Dist3, offPlaceState) = 0) and (I32(Dist3, offMeasureKind) = 20) and
    (I32(Dist3, offLabelIndex) = 2) and (I32(Dist3, offTextPos) = 2) and
    (Image^.CombiCount = 3) and
    HasPoints(Dist3, offPoints3, [210, 160, 330, 185, 150, 60]),
    Format('class %s, selected %d/%d, place %d, letter %d, pos %d, points %s',
      [ClassNameOf(Dist3Class), PByte(Dist3)[offSelected], PByte(Dist2)[offSelected],
       I32(Dist3, offPlaceState), I32(Dist3, offLabelIndex), I32(Dist3, offTextPos),
       PointsText(Dist3, offPoints3, 6)]));
end;

procedure CheckClasses;
const
  Names2: array[0..4] of string = ('TDist2Info', 'TDistInfo', 'TAnaCombiBase', 'TAnaBase', 'TObject');
  Names3: array[0..4] of string = ('TDist3Info', 'TDistInfo', 'TAnaCombiBase', 'TAnaBase', 'TObject');
  Sizes2: array[0..4] of LongInt = (292, 248, 232, 24, 4);
  Sizes3: array[0..4] of LongInt = (316, 248, 232, 24, 4);

  procedure One(cls: Pointer; const names: array of string; const sizes: array of LongInt);
  var
    c: Pointer;
    i, off: Integer;
    bad: string;
  begin
    bad := '';
    c := cls;
    for i := 0 to High(names) do
    begin
      if c = nil then
      begin
        bad := bad + Format(' chain ends after %d classes;', [i]);
        Break;
      end;
      if TableEntry(c, vmtSelfPtr) <> c then bad := bad + ' ' + names[i] + ' SelfPtr;';
      if ClassNameOf(c) <> names[i] then
        bad := bad + Format(' class %d named %s, not %s;', [i, ClassNameOf(c), names[i]]);
      if LongInt(PtrUInt(TableEntry(c, vmtInstanceSize))) <> sizes[i] then
        bad := bad + Format(' %s InstanceSize %d, not %d;',
          [names[i], LongInt(PtrUInt(TableEntry(c, vmtInstanceSize))), sizes[i]]);
      off := vmtIntfTable;
      while off <= vmtDynamicTable do
      begin
        if TableEntry(c, off) <> nil then bad := bad + Format(' %s entry %d not nil;', [names[i], off]);
        Inc(off, 4);
      end;
      off := vmtSafeCallException;
      while off <= vmtDestroy do
      begin
        if TableEntry(c, off) = nil then bad := bad + Format(' %s entry %d nil;', [names[i], off]);
        Inc(off, 4);
      end;
      c := ParentOf(c);
    end;
    if (bad = '') and (c <> nil) then bad := ' TObject has a parent';
    for i := 0 to 14 do
      if TableEntry(cls, 4 * i) = nil then bad := bad + Format(' slot %d nil;', [i]);
    Check('class table of ' + names[0] + ': SelfPtr, ClassName, InstanceSize, Parent chain',
      bad = '', bad);
  end;

begin
  if Dist2Class <> nil then One(Dist2Class, Names2, Sizes2);
  if Dist3Class <> nil then One(Dist3Class, Names3, Sizes3);
end;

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

procedure CheckResults(const how: string);
var
  d, a, d12, d13, v: Extended;
  bad: string;
begin
  if Dist2 <> nil then
  begin
    Expect2(188, 116, 305, 157, d, a);
    bad := '';
    if not SameExt(Ext(Dist2, offDistance), d) then
      bad := bad + ' Distance ' + ExtText(Ext(Dist2, offDistance)) + ', not ' + ExtText(d) + ';';
    if not SameExt(Ext(Dist2, offLineAngle), a) then
      bad := bad + ' LineAngle ' + ExtText(Ext(Dist2, offLineAngle)) + ', not ' + ExtText(a) + ';';
    Check('TDist2Info results at +248 and +264 (' + how + ')', bad = '', bad);
  end;
  if Dist3 <> nil then
  begin
    Expect3(210, 160, 330, 185, 150, 60, d12, d13, v);
    bad := '';
    if not SameExt(Ext(Dist3, offDistance12), d12) then
      bad := bad + ' Distance12 ' + ExtText(Ext(Dist3, offDistance12)) + ', not ' + ExtText(d12) + ';';
    if not SameExt(Ext(Dist3, offDistance13), d13) then
      bad := bad + ' Distance13 ' + ExtText(Ext(Dist3, offDistance13)) + ', not ' + ExtText(d13) + ';';
    if not SameExt(Ext(Dist3, offVertexAngle), v) then
      bad := bad + ' VertexAngle ' + ExtText(Ext(Dist3, offVertexAngle)) + ', not ' + ExtText(v) + ';';
    Check('TDist3Info results at +248, +264 and +280 (' + how + ')', bad = '', bad);
  end;
end;

procedure CheckCalculate;
begin
  // Results wiped, then recomputed by the slot alone.
  if Dist2 <> nil then
  begin
    FillChar((PByte(Dist2) + offDistance)^, 26, 0);
    CallPlain(Dist2, slotCalculate, 'Calculate TDist2Info');
  end;
  if Dist3 <> nil then
  begin
    FillChar((PByte(Dist3) + offDistance12)^, 42, 0);
    CallPlain(Dist3, slotCalculate, 'Calculate TDist3Info');
  end;
  CheckResults('Calculate');
end;

procedure CheckText(const how: string);
var
  d: string;
begin
  if Dist2 <> nil then
  begin
    d := LinesDiffer(LinesOf(Dist2), Text2(Dist2));
    Check('TDist2Info six lines (' + how + ')', d = '', d);
  end;
  if Dist3 <> nil then
  begin
    d := LinesDiffer(LinesOf(Dist3), Text3(Dist3));
    Check('TDist3Info six lines (' + how + ')', d = '', d);
  end;
end;

procedure CheckBuildText;
var
  i: Integer;
begin
  for i := 0 to 5 do
  begin
    if Dist2 <> nil then PShortString(PByte(Dist2) + offLines + 33 * i)^ := 'stale';
    if Dist3 <> nil then PShortString(PByte(Dist3) + offLines + 33 * i)^ := 'stale';
  end;
  if Dist2 <> nil then CallPlain(Dist2, slotBuildText, 'BuildText TDist2Info');
  if Dist3 <> nil then CallPlain(Dist3, slotBuildText, 'BuildText TDist3Info');
  CheckText('BuildText');
end;

procedure CheckHitTest;
type
  THit = record
    Which: Integer;   // 2 or 3
    Mode, X, Y: LongInt;
    Res, Part, Cursor: LongInt;
    Note: string;
  end;
const
  NoPart = $5A5A5A5A;
  Hits: array[0..8] of THit = (
    (Which: 2; Mode: 0; X: 246; Y: 136; Res: 1; Part: 1; Cursor: -22; Note: 'leg of B'),
    (Which: 2; Mode: 0; X: 188; Y: 116; Res: 1; Part: 1; Cursor: -22; Note: 'end of B''s leg'),
    (Which: 2; Mode: 1; X: 305; Y: 157; Res: 0; Part: NoPart; Cursor: 0; Note: 'handle of unselected B'),
    (Which: 2; Mode: 0; X: 20; Y: 280; Res: 0; Part: 0; Cursor: 0; Note: 'away from B'),
    (Which: 3; Mode: 1; X: 213; Y: 157; Res: 1; Part: 2; Cursor: -6; Note: 'handle 1 of C'),
    (Which: 3; Mode: 1; X: 330; Y: 185; Res: 1; Part: 3; Cursor: -6; Note: 'handle 2 of C'),
    (Which: 3; Mode: 1; X: 147; Y: 63; Res: 1; Part: 4; Cursor: -6; Note: 'handle 3 of C'),
    (Which: 3; Mode: 1; X: 154; Y: 60; Res: 0; Part: 0; Cursor: 0; Note: 'beside handle 3 of C'),
    (Which: 3; Mode: 0; X: 180; Y: 110; Res: 1; Part: 1; Cursor: -22; Note: 'second leg of C'));
var
  i: Integer;
  obj: Pointer;
  cursor: LongInt;
  part, r: LongInt;
begin
  for i := 0 to High(Hits) do
  begin
    if Hits[i].Which = 2 then obj := Dist2 else obj := Dist3;
    if obj = nil then Continue;
    cursor := $55557777;
    part := NoPart;
    r := THitTestSlot(Guarded(Slot(obj, slotHitTest), 12))(obj, Hits[i].Mode,
      Hits[i].X, Hits[i].Y, PSmallInt(@cursor), @part);
    Track('HitTest');
    Check(Format('HitTest %s (mode %d at %d,%d)', [Hits[i].Note, Hits[i].Mode, Hits[i].X, Hits[i].Y]),
      (r = Hits[i].Res) and (part = Hits[i].Part) and
      (SmallInt(cursor and $FFFF) = Hits[i].Cursor) and ((cursor shr 16) = $5555),
      Format('result %d, part %d, cursor %d, high half of the cursor variable %.4x',
        [r, part, SmallInt(cursor and $FFFF), cursor shr 16]));
  end;
end;

procedure CheckPartAction;
const
  Want2: array[0..5] of LongInt = (0, 1, 3, 3, 0, 0);
  Want3: array[0..5] of LongInt = (0, 1, 3, 3, 3, 0);
var
  p: Integer;
  got2, got3: string;
  ok: Boolean;
  r: LongInt;
begin
  if (Dist2 = nil) or (Dist3 = nil) then Exit;
  ok := True;
  got2 := '';
  got3 := '';
  for p := 0 to 5 do
  begin
    r := TPartActionSlot(Guarded(Slot(Dist2, slotPartAction), 0))(Dist2, p);
    Track('PartAction');
    got2 := got2 + IntToStr(r) + ' ';
    if r <> Want2[p] then ok := False;
    r := TPartActionSlot(Guarded(Slot(Dist3, slotPartAction), 0))(Dist3, p);
    Track('PartAction');
    got3 := got3 + IntToStr(r) + ' ';
    if r <> Want3[p] then ok := False;
  end;
  Check('PartAction of parts 0 to 5 (TDist2Info 0 1 3 3 0 0, TDist3Info 0 1 3 3 3 0)', ok,
    'TDist2Info ' + got2 + '/ TDist3Info ' + got3);
end;

{ Bytes of obj that differ from want, as a list of offsets. }
function BytesDiffer(obj: Pointer; const want: array of Byte; size: Integer): string;
var
  i, shown: Integer;
begin
  Result := '';
  shown := 0;
  for i := 0 to size - 1 do
    if PByte(obj)[i] <> want[i] then
    begin
      if shown < 8 then
        Result := Result + Format(' +%d is %.2x, not %.2x;', [i, PByte(obj)[i], want[i]]);
      Inc(shown);
    end;
  if shown > 8 then Result := Result + Format(' (%d bytes in all)', [shown]);
end;

procedure CheckCreate;
var
  size: Integer;
  want: array of Byte;

  { One constructor on one class: the object's bytes against want, its heap
    block, and Free giving that block back. }
  procedure Constructed(cls: Pointer; withIds: Boolean; const what: string);
  var
    obj: Pointer;
    h0, h1, h2: THeapCount;
    allocated: Int64;
    f: string;
  begin
    h0 := CountHeaps;
    if withIds then
      // KindId in ECX, SubId on the stack.
      obj := TCreateWithSlot(Guarded(TableEntry(cls, 4 * slotCreateWith), 4))(
        cls, 1, HostKindId, HostSubId)
    else
      obj := TCreateSlot(Guarded(TableEntry(cls, 4 * slotCreate), 0))(cls, 1);
    h1 := CountHeaps;
    Track(what);
    allocated := h1.Bytes - h0.Bytes;
    f := 'nil';
    if obj <> nil then f := BytesDiffer(obj, want, size);
    Check(what + ': the new object''s bytes', (obj <> nil) and (f = ''), f);
    Check(what + ' allocates one block of at least InstanceSize',
      (h1.Blocks = h0.Blocks + 1) and (allocated >= size),
      Format('%d blocks, %d bytes more', [h1.Blocks - h0.Blocks, allocated]));
    if obj = nil then Exit;
    h1 := CountHeaps;
    FreeObjectRaw(obj);
    h2 := CountHeaps;
    Track('Destroy');
    Check('Free through [class - 4] gives back the block of ' + what,
      (h2.Blocks = h1.Blocks - 1) and (h1.Bytes - h2.Bytes = allocated),
      Format('%d blocks, %d bytes less', [h1.Blocks - h2.Blocks, h1.Bytes - h2.Bytes]));
  end;

const
  Names: array[0..1] of string = ('TDist2Info', 'TDist3Info');
  Coords: array[0..1] of Integer = (4, 6);
  FirstCoord: array[0..1] of Integer = (offPoints2, offPoints3);
var
  ci, i: Integer;
  cls: Pointer;
begin
  for ci := 0 to 1 do
  begin
    if ci = 0 then cls := Dist2Class else cls := Dist3Class;
    if cls = nil then Continue;
    size := LongInt(PtrUInt(TableEntry(cls, vmtInstanceSize)));
    SetLength(want, size);

    // The argument-less Create: zero-filled, TextPos and LabelIndex -1.
    FillChar(want[0], size, 0);
    PPointer(@want[0])^ := cls;
    PLongInt(@want[offTextPos])^ := -1;
    PLongInt(@want[offLabelIndex])^ := -1;
    Constructed(cls, False, 'Create on the ' + Names[ci] + ' class');

    // CreateWith: also the ids, PlaceState -1, the kind and absent points.
    PLongInt(@want[offKindId])^ := HostKindId;
    PLongInt(@want[offSubId])^ := HostSubId;
    PLongInt(@want[offPlaceState])^ := -1;
    PLongInt(@want[offMeasureKind])^ := 10 * (ci + 1);
    for i := 0 to Coords[ci] - 1 do PLongInt(@want[FirstCoord[ci] + 4 * i])^ := Absent;
    Constructed(cls, True, 'CreateWith(8, 77) on the ' + Names[ci] + ' class');
  end;
end;

procedure CheckAssign;
var
  t2, t3: Pointer;
  before: array[0..315] of Byte;
  ok: Boolean;
  detail: string;
begin
  if (Dist2 = nil) or (Dist3 = nil) then Exit;
  t2 := CallCreateWith(Dist2Class, 'CreateWith');
  t3 := CallCreateWith(Dist3Class, 'CreateWith');
  if (t2 = nil) or (t3 = nil) then
  begin
    Check('Assign: targets made with CreateWith', False, 'CreateWith gave nil');
    Exit;
  end;

  SetI32(t2, offUpdateState, 5);
  CallAssign(t2, Dist2, 'Assign');
  ok := HasPoints(t2, offPoints2, [188, 116, 305, 157]) and
    CompareMem(PByte(t2) + offDistance, PByte(Dist2) + offDistance, 10) and
    CompareMem(PByte(t2) + offLineAngle, PByte(Dist2) + offLineAngle, 10) and
    (I32(t2, offMeasureKind) = 10) and (I32(t2, offPlaceState) = 0) and
    (I32(t2, offUpdateState) = I32(Dist2, offUpdateState)) and
    (I32(t2, offLabelIndex) = -1) and (I32(t2, offTextPos) = -1) and
    (I32(t2, offOwnerImage) = 0) and (PByte(t2)[offLines] = 0) and
    (I32(t2, offKindId) = HostKindId);
  Check('Assign from TDist2Info copies points, results and states, keeps letter, image and lines',
    ok, Format('points %s, place %d, update %d, letter %d, image %x',
      [PointsText(t2, offPoints2, 4), I32(t2, offPlaceState), I32(t2, offUpdateState),
       I32(t2, offLabelIndex), I32(t2, offOwnerImage)]));

  PByte(Dist3)[offSelected] := 1;
  CallAssign(t3, Dist3, 'Assign');
  ok := HasPoints(t3, offPoints3, [210, 160, 330, 185, 150, 60]) and
    CompareMem(PByte(t3) + offDistance12, PByte(Dist3) + offDistance12, 10) and
    CompareMem(PByte(t3) + offDistance13, PByte(Dist3) + offDistance13, 10) and
    CompareMem(PByte(t3) + offVertexAngle, PByte(Dist3) + offVertexAngle, 10) and
    (I32(t3, offPlaceState) = 0) and (PByte(t3)[offSelected] = 0) and
    (I32(t3, offLabelIndex) = -1);
  Check('Assign from TDist3Info copies the six coordinates and three results', ok,
    Format('points %s, place %d, selected %d', [PointsText(t3, offPoints3, 6),
      I32(t3, offPlaceState), PByte(t3)[offSelected]]));

  // From the other class: only MeasureKind, PlaceState and UpdateState.
  Release(t3, 'Destroy');
  t3 := CallCreateWith(Dist3Class, 'CreateWith');
  CallAssign(t3, Dist2, 'Assign');
  Check('Assign from the other class copies MeasureKind, PlaceState, UpdateState only',
    (t3 <> nil) and (I32(t3, offMeasureKind) = 10) and (I32(t3, offPlaceState) = 0) and
    HasPoints(t3, offPoints3, [Absent, Absent, Absent, Absent, Absent, Absent]) and
    (PByte(t3)[offDistance12 + 9] = 0),
    Format('kind %d, place %d, points %s', [I32(t3, offMeasureKind), I32(t3, offPlaceState),
      PointsText(t3, offPoints3, 6)]));

  // From another plug-in's object: nothing.
  Move(t2^, before, 292);
  CallAssign(t2, Cross, 'Assign');
  detail := BytesDiffer(t2, before, 292);
  Check('Assign from another plug-in''s TCrossScale changes nothing', detail = '', detail);

  Release(t2, 'Destroy');
  Release(t3, 'Destroy');
end;

procedure CheckEdit;
var
  e2, e3, copy: Pointer;
  h0, h1, h2, h3: THeapCount;

  procedure Expect(obj: Pointer; first: Integer; const what: string; const want: array of LongInt);
  begin
    Check('Edit ' + what, HasPoints(obj, first, want),
      'points ' + PointsText(obj, first, Length(want)) + ', wanted ' + WantText(want));
  end;

begin
  if (Dist2 = nil) or (Dist3 = nil) then Exit;
  // Copies of B and C in the image (not in its list), edited freely.
  e2 := CallCreateWith(Dist2Class, 'CreateWith');
  e3 := CallCreateWith(Dist3Class, 'CreateWith');
  if (e2 = nil) or (e3 = nil) then Exit;
  CallAssign(e2, Dist2, 'Assign');
  CallAssign(e3, Dist3, 'Assign');
  SetI32(e2, offOwnerImage, LongInt(PtrUInt(Image)));
  SetI32(e3, offOwnerImage, LongInt(PtrUInt(Image)));

  h0 := CountHeaps;
  CallEdit(e2, 0, 1, 100, 100, 50, 50);
  h1 := CountHeaps;
  copy := PPointer(PByte(e2) + offEditCopy)^;
  Check('Edit 0 (begin) makes an EditCopy of the same class with the same points',
    (copy <> nil) and (ClassOfObj(copy) = Dist2Class) and
    HasPoints(copy, offPoints2, [188, 116, 305, 157]) and (h1.Blocks = h0.Blocks + 1));
  CallEdit(e2, 1, 1, 100, 110, 50, 45);
  Expect(e2, offPoints2, '1 (move) part 1 by (-10, +5) moves both points', [178, 121, 295, 162]);
  CallEdit(e2, 1, 1, 0, 300, 0, 0);
  Expect(e2, offPoints2, '1 part 1 by (-300, 0) stops at the left edge', [0, 116, 117, 157]);
  CallEdit(e2, 1, 3, 120, 100, 10, 0);
  Expect(e2, offPoints2, '1 part 3 (handle 2) by (+20, +10) moves point 2 from the copy', [0, 116, 325, 167]);
  CallEdit(e2, 1, 4, 120, 100, 10, 0);
  Expect(e2, offPoints2, '1 part 4 of a two-point measurement changes nothing', [0, 116, 325, 167]);
  CallEdit(e2, 1, 1, 100, 100, 50, 50);
  Expect(e2, offPoints2, '1 back to the press position restores the points', [188, 116, 305, 157]);
  h2 := CountHeaps;
  CallEdit(e2, 2, 1, 100, 100, 50, 50);
  h3 := CountHeaps;
  Check('Edit 2 (end) releases the EditCopy',
    (PPointer(PByte(e2) + offEditCopy)^ = nil) and (h2.Blocks - h3.Blocks = 1) and
    (h2.Bytes - h3.Bytes = h1.Bytes - h0.Bytes),
    Format('EditCopy %p, %d blocks and %d bytes given back of %d',
      [PPointer(PByte(e2) + offEditCopy)^, h2.Blocks - h3.Blocks, h2.Bytes - h3.Bytes,
       h1.Bytes - h0.Bytes]));
  CallEdit(e2, 3, 2, 9999, 0, 0, 0);
  Expect(e2, offPoints2, '3 (set) X2 := 9999 clamps to 399', [188, 116, 399, 157]);
  CallEdit(e2, 3, 1, -5, 0, 0, 0);
  Expect(e2, offPoints2, '3 Y1 := -5 clamps to 0', [188, 0, 399, 157]);
  CallEdit(e2, 3, 7, 55, 0, 0, 0);
  Expect(e2, offPoints2, '3 with coordinate number 7 stores nothing', [188, 0, 399, 157]);

  CallEdit(e3, 0, 4, 0, 0, 0, 0);
  CallEdit(e3, 1, 4, 7, 0, -3, 0);
  Expect(e3, offPoints3, '1 part 4 (handle 3) moves point 3 only', [210, 160, 330, 185, 157, 57]);
  CallEdit(e3, 1, 2, -300, 0, 0, 0);
  Expect(e3, offPoints3, '1 part 2 (handle 1) clamps point 1 to the image', [0, 160, 330, 185, 157, 57]);
  CallEdit(e3, 2, 0, 0, 0, 0, 0);
  CallEdit(e3, 3, 5, 1000, 0, 0, 0);
  Expect(e3, offPoints3, '3 Y3 := 1000 clamps to 299', [0, 160, 330, 185, 157, 299]);

  Release(e2, 'Destroy');
  Release(e3, 'Destroy');
end;

procedure CheckEviction;
var
  d, e, f: Pointer;
  i, deletedCross, deletedB: Integer;
  s: string;
begin
  if (Dist2 = nil) or (Dist3 = nil) then Exit;
  ClickTool(idDist2SpeedButton);
  PlaceTwoPoint(50, 250, 120, 260);
  d := nil;
  if ObjList.FCount = 4 then d := ObjList.FList^[3];
  Check('a fourth block is appended without eviction (letter D)',
    (d <> nil) and (I32(d, offLabelIndex) = 3) and (Image^.CombiCount = 4) and
    (Length(ForeignFreed) = 0),
    Format('count %d, CombiCount %d', [ObjList.FCount, Image^.CombiCount]));

  ClickTool(idDist2SpeedButton);
  PlaceTwoPoint(60, 40, 90, 20);
  e := nil;
  if ObjList.FCount = 4 then e := ObjList.FList^[3];
  deletedCross := -1;
  for i := 0 to High(NotifyLog) do
    if (NotifyLog[i].Item = Cross) and (NotifyLog[i].Action = lnDeleted) then deletedCross := i;
  Check('a fifth block deletes the first (another plug-in''s) through Notify(lnDeleted)',
    (deletedCross >= 0) and (NotifyLog[deletedCross].CountAtCall = 3) and
    (Length(ForeignFreed) = 1) and (ForeignFreed[0] = Cross),
    Format('Notify entry %d, foreign objects freed %d', [deletedCross, Length(ForeignFreed)]));
  Check('after the eviction: B, C, D move down, the new block takes letter A at position 3',
    (e <> nil) and (ObjList.FList^[0] = Dist2) and (ObjList.FList^[1] = Dist3) and
    (ObjList.FList^[2] = d) and (I32(e, offLabelIndex) = 0) and (I32(e, offTextPos) = 3) and
    (I32(Dist2, offTextPos) = 0) and (I32(Dist3, offTextPos) = 1) and (I32(d, offTextPos) = 2) and
    (Image^.CombiCount = 4),
    Format('count %d, CombiCount %d', [ObjList.FCount, Image^.CombiCount]));

  ClickTool(idDist2SpeedButton);
  PlaceTwoPoint(300, 250, 380, 280);
  f := nil;
  if ObjList.FCount = 4 then f := ObjList.FList^[3];
  deletedB := -1;
  for i := 0 to High(NotifyLog) do
    if (NotifyLog[i].Item = Dist2) and (NotifyLog[i].Action = lnDeleted) then deletedB := i;
  s := '';
  if deletedB >= 0 then
    s := Format('freed %d blocks, %d bytes; guard:%s', [NotifyLog[deletedB].FreedBlocks,
      NotifyLog[deletedB].FreedBytes, NotifyLog[deletedB].FreeFault]);
  Check('a sixth block deletes the plug-in''s own B; the list frees it through [class - 4]',
    (deletedB >= 0) and (NotifyLog[deletedB].FreedBlocks = 1) and
    (NotifyLog[deletedB].FreedBytes >= 292) and (NotifyLog[deletedB].FreeFault = '') and
    (f <> nil) and (I32(f, offLabelIndex) = 1) and (ObjList.FList^[0] = Dist3),
    'Notify entry ' + IntToStr(deletedB) + ' ' + s);
  Check('Append grows the list only when it is full (one Grow from capacity 1)',
    (GrowCalls = 1) and (ObjList.FCapacity = 5), Format('Grow calls %d, capacity %d',
      [GrowCalls, ObjList.FCapacity]));
  Dist2 := nil;   // freed with the eviction
end;

procedure CheckClose;
var
  from: Integer;
  ok: Boolean;
  s: string;
begin
  from := Length(MsgLog);
  CloseReq.Mode := 0;
  ok := CallExport(ExpClose, 'CloseAnalysis', @CloseReq, nil, nil, nil);
  Pump;
  s := MessagesInOrder(from, [MsgAnalysisEnded], [0]);
  Check('CloseAnalysis ends the analysis and posts MsgAnalysisEnded',
    ok and (s = '') and not IsWindow(HWND(StartInfo.ToolWnd)), s);
  if Dist3 <> nil then CheckDraw(Dist3, 'TDist3Info after the analysis closed');
end;

procedure CheckResultsAfterDraw;
begin
  CheckResults('Draw');
  CheckText('Draw');
end;

procedure CheckGuard;
var
  i: Integer;
begin
  for i := 0 to High(NotifyLog) do
    if NotifyLog[i].FreeFault <> '' then
      GuardFaults := GuardFaults + ' [Destroy from Notify:' + NotifyLog[i].FreeFault + ']';
  Check(Format('EBX, ESI, EDI, EBP, ESP, the x87 control word and stack, DF across %d calls',
    [GuardedCalls]), GuardFaults = '', GuardFaults);
  Check('the plug-in called no host entry it has no use for', UnexpectedCalls = 0,
    IntToStr(UnexpectedCalls) + ' calls');
end;

{ Runs one group of checks; a fault inside the plug-in (an access
  violation, say) fails the group instead of ending the run. }
procedure Run(const name: string; group: TProcedure);
var
  mark: PGuardFrame;
begin
  mark := LastCall;
  try
    group;
  except
    on e: Exception do
    begin
      GuardRewind(mark);
      Set8087CW($1332);
      Check(name + ' ran to its end', False, e.ClassName + ': ' + e.Message);
    end;
  end;
end;

var
  dllPath, layout: string;
  watcher: TThreadID;
  i: Integer;
begin
  Set8087CW($1332);
  layout := CheckRecordLayout;
  if layout <> '' then
  begin
    WriteLn('the host''s own declarations are wrong:', layout);
    Halt(2);
  end;
  if (PtrUInt(@THostList(nil).FCount) <> 8) or (PtrUInt(@THostList(nil).FOwnsObjects) <> 16) then
  begin
    WriteLn('the host''s list fields are not at +8 and +16');
    Halt(2);
  end;

  dllPath := 'Zarvek.dll';
  if ParamCount >= 1 then dllPath := ParamStr(1);
  Dll := LoadLibraryA(PAnsiChar(AnsiString(dllPath)));
  if Dll = 0 then
  begin
    WriteLn('cannot load ', dllPath, ' (error ', GetLastError, ')');
    Halt(2);
  end;
  ExpOpen := GetProcAddress(Dll, 'OpenAnalysis');
  ExpStart := GetProcAddress(Dll, 'StartAnalysis');
  ExpClose := GetProcAddress(Dll, 'CloseAnalysis');
  ExpMouseOn := GetProcAddress(Dll, 'ImageMouseOn');
  ExpMouseMove := GetProcAddress(Dll, 'ImageMouseMove');
  ExpMouseOff := GetProcAddress(Dll, 'ImageMouseOff');
  if (ExpOpen = nil) or (ExpStart = nil) or (ExpClose = nil) or (ExpMouseOn = nil) or
     (ExpMouseMove = nil) or (ExpMouseOff = nil) then
  begin
    WriteLn('the DLL lacks an entry point');
    Halt(2);
  end;

  BuildHost;
  StartInfo.HostWnd := MakeHostWindow;
  StartInfo.AppHandle := StartInfo.HostWnd;
  StartInfo.KindId := HostKindId;
  StartInfo.SubId := HostSubId;
  MainThread := GetCurrentThreadId;
  watcher := BeginThread(@Watch, nil);

  Run('opening', CheckOpen);
  if BoxText = '' then
  begin
    Run('placing', CheckPlacement);
    Run('class tables', CheckClasses);
    Run('Draw', CheckDrawAll);
    Run('results after Draw', CheckResultsAfterDraw);
    Run('Calculate', CheckCalculate);
    Run('BuildText', CheckBuildText);
    Run('HitTest', CheckHitTest);
    Run('PartAction', CheckPartAction);
    Run('Create and CreateWith', CheckCreate);
    Run('Assign', CheckAssign);
    Run('Edit', CheckEdit);
    Run('eviction', CheckEviction);
    Run('closing', CheckClose);
  end;
  CheckGuard;

  WatchStop := True;
  WaitForThreadTerminate(watcher, 2000);
  // The host empties its list as an owning TObjectList does.
  for i := ObjList.FCount - 1 downto 0 do
    if ObjList.FList^[i] <> Cross then FreeObject(ObjList.FList^[i]);
  ObjList.FCount := 0;

  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then Halt(1);
end.
