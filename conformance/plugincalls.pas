{ Calls into the plug-in through the call guard: the exports in the
  stdcall convention, the slots of the measurement objects in the register
  convention, and Free through [class - 4]. Each is counted and what the
  callee did not keep is noted under the call's name. }
unit plugincalls;

{$mode delphi}

interface

function CallExport(e: Pointer; const name: string; a1, a2, a3, a6: Pointer): Boolean;
function CallDraw(obj: Pointer; const what: string): Boolean;
procedure CallPlain(obj: Pointer; n: Integer; const what: string);
{ CreateWith with flag 1 and the host's ids. }
function CallCreateWith(cls: Pointer; const what: string): Pointer;
procedure CallAssign(obj, src: Pointer; const what: string);
procedure CallEdit(obj: Pointer; op, part, x, downX, y, downY: LongInt);
procedure Release(obj: Pointer; const what: string);

implementation

uses callguard, hostshape, pluginshape, checklog, hostdata;

function CallExport(e: Pointer; const name: string; a1, a2, a3, a6: Pointer): Boolean;
begin
  Result := TExport7(Guarded(e, 28))(a1, a2, a3, nil, nil, a6, nil);
  Track(name);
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

end.
