{ Checks of the editing slots: HitTest on legs and handles, PartAction
  of every part, and Edit's operations 0 to 3 with clamping and the
  EditCopy made and released. }
unit editchecks;

{$mode delphi}

interface

procedure CheckHitTest;
procedure CheckPartAction;
procedure CheckEdit;

implementation

uses sysutils, callguard, hostshape, pluginshape, checklog, hostdata, plugincalls;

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

end.
