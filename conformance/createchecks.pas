{ Checks of making and copying objects: Create and CreateWith on the
  class pointer (the new object's bytes, its heap block, Free through
  [class - 4] giving the block back), and Assign from each class, from the
  other class and from another plug-in's block. }
unit createchecks;

{$mode delphi}

interface

procedure CheckCreate;
procedure CheckAssign;

implementation

uses sysutils, callguard, hostshape, pluginshape, checklog, hostdata, plugincalls;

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

end.
