{ The host's window and its message log, the pump that tells posted
  messages from sent ones, the watcher that reads and closes a message box
  (a refusal would come as one), and the tool window's controls found by
  identifier. }
unit hostwindow;

{$mode delphi}

interface

uses windows;

{ A message of the plug-in's as the window received it: sent or posted,
  and the first 128 bytes of the block its LPARAM points to. }
type
  TLoggedMsg = record
    Msg: UINT;
    WParam: LongInt;
    Sent: Boolean;
    Block: array[0..127] of Byte;
  end;

var
  MsgLog: array of TLoggedMsg;

  { Set before the watcher starts: the thread whose windows it watches. }
  MainThread: DWORD;
  { Set to end the watcher. }
  WatchStop: Boolean;
  { The text of every message box the watcher closed. }
  BoxText: string;

{ Registers the window class and makes the window whose procedure logs
  the plug-in's messages in MsgLog. }
function MakeHostWindow: HWND;

{ Dispatches the thread's queued messages. }
procedure Pump;

{ The watcher thread: closes every visible dialog of MainThread and
  collects its text in BoxText until WatchStop. }
function Watch(p: Pointer): PtrInt;

{ The control of the tool window with identifier id, or 0. }
function ToolControl(tool: HWND; id: Integer): HWND;

implementation

uses sysutils, pluginshape;

var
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

end.
