{ Checks of the analysis's course: opening and starting it, placing a
  two-point and a three-point measurement through the mouse entry points
  (the host's messages, the objects appended to the list, their fields),
  and closing it. }
unit analysischecks;

{$mode delphi}

interface

procedure CheckOpen;
procedure CheckPlacement;
procedure CheckClose;

implementation

uses windows, sysutils, hostshape, pluginshape, checklog, hostwindow, expectedmessages,
  hostdata, plugincalls, placing, drawchecks;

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

{ The two-point measurement B; false when the list holds no object to
  check further. }
function CheckTwoPointPlacement: Boolean;
var
  from: Integer;
  s: string;
begin
  Result := False;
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
  Result := True;
end;

{ The three-point measurement C, placed with the three-point tool. }
procedure CheckThreePointPlacement;
var
  from: Integer;
  s: string;
begin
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

procedure CheckPlacement;
begin
  if CheckTwoPointPlacement then CheckThreePointPlacement;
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

end.
