{ Checks of the image's four result blocks: a fourth appended, a fifth
  and a sixth that evict the first block (another plug-in's, then one of
  the plug-in's own) through the owning list. }
unit evictionchecks;

{$mode delphi}

interface

procedure CheckEviction;

implementation

uses sysutils, hostshape, pluginshape, checklog, hostdata, placing;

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

end.
