{ The messages the plug-in should send or post the host, with the blocks
  they carry, matched against the host window's log. }
unit expectedmessages;

{$mode delphi}

interface

uses windows;

{ The messages since index from contain the wanted ones in this order
  (others may come between). }
function MessagesInOrder(from: Integer; const kinds: array of UINT;
  const wps: array of LongInt): string;

implementation

uses sysutils, hostwindow, pluginshape;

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

end.
