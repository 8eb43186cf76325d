{ The host's objects, shaped as the plug-in expects them: class tables of
  the classic layout (TObject's entries below the class pointer, numbered
  slots from it), a TList-shaped list, a TObjectList-shaped list that owns
  its items, a bitmap whose canvas holds a memory DC, and another
  plug-in's result block (a kind-10 TCrossScale). }
unit hostshape;

{$mode delphi}
{$asmmode intel}

interface

uses windows;

const
  lnAdded = 0;
  lnExtracted = 1;
  lnDeleted = 2;

  { Offsets from a class pointer. }
  vmtSelfPtr = -76;
  vmtIntfTable = -72;
  vmtDynamicTable = -48;
  vmtClassName = -44;
  vmtInstanceSize = -40;
  vmtParent = -36;
  vmtSafeCallException = -32;
  vmtDestroy = -4;

type
  PClassTable = ^TClassTable;
  TClassTable = packed record
    SelfPtr: Pointer;                                      // -76
    IntfTable, AutoTable, InitTable, TypeInfo,
    FieldTable, MethodTable, DynamicTable: Pointer;        // -72 .. -48
    ClassName: PShortString;                               // -44
    InstanceSize: LongInt;                                 // -40
    Parent: PPointer;                                      // -36
    SafeCallException, AfterConstruction, BeforeDestruction,
    Dispatch, DefaultHandler, NewInstance, FreeInstance,
    Destroy: Pointer;                                      // -32 .. -4
    Slots: array[0..15] of Pointer;                        // 0, 4, ...
  end;

  PHostClass = ^THostClass;
  THostClass = record
    Table: TClassTable;
    Name: ShortString;
    ClassVar: Pointer;    // holds the class pointer; children's Parent points here
  end;

  PPointerArray = ^TPointerArray;
  TPointerArray = array[0..65535] of Pointer;

  { TList's fields; instances get the class pointer of a hand-made table,
    and the methods below are reached through that table. }
  THostList = class
  public
    FList: PPointerArray;     // +4
    FCount: LongInt;          // +8
    FCapacity: LongInt;       // +12
    FOwnsObjects: Boolean;    // +16 (TObjectList)
    procedure Grow;
    procedure Notify(Item: Pointer; Action: LongInt);
  end;

  TNotifyEntry = record
    List: Pointer;
    Item: Pointer;
    Action: LongInt;
    CountAtCall: LongInt;
    ItemAtCount: Pointer;     // FList[FCount] when called: the moved-out slot
    FreedBlocks: LongInt;     // heap blocks the Free of a deleted item released
    FreedBytes: LongInt;
    FreeFault: string;        // what the Free's guarded call found
  end;

  THeapCount = record
    Blocks: LongInt;
    Bytes: Int64;
  end;

var
  HostTObject, HostTList, HostTObjectList, HostTPersistent, HostTGraphic,
  HostTBitmap, HostTCanvas, HostTBitmapImage,
  ForeignTObject, ForeignTAnaBase, ForeignTAnaCombiBase, ForeignTCrossScale: PHostClass;

  GrowCalls: LongInt;
  NotifyLog: array of TNotifyEntry;
  UnexpectedCalls: LongInt;
  ForeignFreed: array of Pointer;

function ClassPtr(c: PHostClass): Pointer;
procedure MakeHostClasses;

function NewList(cls: PHostClass; capacity: LongInt; owns: Boolean): THostList;
procedure ListPut(list: THostList; item: Pointer);

function NewForeignCross(kind, letter, textPos: LongInt): Pointer;

{ A TBitmap whose canvas holds dc; the canvas field and the DC field sit
  behind decoys so that only identity finds them. }
function NewBitmap(dc: HDC): Pointer;

{ Reading class tables of any module. }
function ClassOfObj(obj: Pointer): Pointer;
function TableEntry(cls: Pointer; offset: LongInt): Pointer;
function ClassNameOf(cls: Pointer): ShortString;
function ParentOf(cls: Pointer): Pointer;

{ Free as the host's compiler does it: nil check, then [class - 4] with
  DL = 1, through the call guard. Empty when the guard found nothing. }
function FreeObject(obj: Pointer): string;
{ The same without reading the guard: nothing is allocated on the way, so
  heap counts taken around it see the object's own block alone. }
procedure FreeObjectRaw(obj: Pointer);

{ Busy blocks and bytes over every heap of the process. }
function CountHeaps: THeapCount;

implementation

uses sysutils, callguard;

type
  TDestroyProc = procedure(Self: Pointer; Outer: ShortInt); register;

  TProcessHeapEntry = packed record
    lpData: Pointer;
    cbData: DWORD;
    cbOverhead: Byte;
    iRegionIndex: Byte;
    wFlags: Word;
    Rest: array[0..3] of DWORD;
  end;

const
  PROCESS_HEAP_ENTRY_BUSY = $0004;

function HeapWalk(hHeap: THandle; var lpEntry: TProcessHeapEntry): BOOL; stdcall;
  external 'kernel32.dll' name 'HeapWalk';
function GetProcessHeaps(NumberOfHeaps: DWORD; ProcessHeaps: PHandle): DWORD; stdcall;
  external 'kernel32.dll' name 'GetProcessHeaps';

function ClassPtr(c: PHostClass): Pointer;
begin
  Result := @c^.Table.Slots[0];
end;

{ Stands in for every entry the plug-in has no business calling. It takes
  no stack arguments: a call of it is counted, not survived in general. }
function UnexpectedSlot: Pointer; register;
begin
  Inc(UnexpectedCalls);
  Result := nil;
end;

function NewHostClass(const name: ShortString; parentClass: PHostClass;
  instanceSize: LongInt): PHostClass;
var
  i: Integer;
begin
  New(Result);
  FillChar(Result^, SizeOf(THostClass), 0);
  Result^.Name := name;
  with Result^.Table do
  begin
    SelfPtr := @Slots[0];
    ClassName := @Result^.Name;
    Parent := nil;
    if parentClass <> nil then Parent := @parentClass^.ClassVar;
    SafeCallException := @UnexpectedSlot;
    AfterConstruction := @UnexpectedSlot;
    BeforeDestruction := @UnexpectedSlot;
    Dispatch := @UnexpectedSlot;
    DefaultHandler := @UnexpectedSlot;
    NewInstance := @UnexpectedSlot;
    FreeInstance := @UnexpectedSlot;
    Destroy := @UnexpectedSlot;
    for i := 0 to High(Slots) do Slots[i] := @UnexpectedSlot;
  end;
  Result^.Table.InstanceSize := instanceSize;
  Result^.ClassVar := @Result^.Table.Slots[0];
end;

{ ---- lists ---- }

procedure THostList.Grow;
var
  delta: LongInt;
begin
  Inc(GrowCalls);
  if FCapacity > 64 then delta := FCapacity div 4
  else if FCapacity > 8 then delta := 16
  else delta := 4;
  ReallocMem(FList, (FCapacity + delta) * SizeOf(Pointer));
  FCapacity := FCapacity + delta;
end;

procedure THostList.Notify(Item: Pointer; Action: LongInt);
var
  e: TNotifyEntry;
  before, after: THeapCount;
begin
  e.List := Self;
  e.Item := Item;
  e.Action := Action;
  e.CountAtCall := FCount;
  e.ItemAtCount := nil;
  if FCount < FCapacity then e.ItemAtCount := FList^[FCount];
  e.FreedBlocks := 0;
  e.FreedBytes := 0;
  e.FreeFault := '';
  if (Action = lnDeleted) and FOwnsObjects then
  begin
    before := CountHeaps;
    FreeObjectRaw(Item);
    after := CountHeaps;
    e.FreeFault := LastCallFault;
    e.FreedBlocks := before.Blocks - after.Blocks;
    e.FreedBytes := before.Bytes - after.Bytes;
  end;
  SetLength(NotifyLog, Length(NotifyLog) + 1);
  NotifyLog[High(NotifyLog)] := e;
end;

function NewList(cls: PHostClass; capacity: LongInt; owns: Boolean): THostList;
var
  mem: Pointer;
begin
  mem := AllocMem(cls^.Table.InstanceSize);
  PPointer(mem)^ := ClassPtr(cls);
  Result := THostList(mem);
  Result.FCapacity := capacity;
  Result.FCount := 0;
  Result.FList := nil;
  if capacity > 0 then Result.FList := AllocMem(capacity * SizeOf(Pointer));
  Result.FOwnsObjects := owns;
end;

{ The host's own append, without Notify (used while building the host). }
procedure ListPut(list: THostList; item: Pointer);
begin
  if list.FCount = list.FCapacity then list.Grow;
  list.FList^[list.FCount] := item;
  Inc(list.FCount);
end;

{ ---- another plug-in's result block ---- }

procedure CrossDestroy(Self: Pointer; Outer: ShortInt); register;
begin
  SetLength(ForeignFreed, Length(ForeignFreed) + 1);
  ForeignFreed[High(ForeignFreed)] := Self;
  if Outer <> 0 then FreeMem(Self);
end;

function CrossDraw(Self: Pointer): Boolean; register;
begin
  Result := True;
end;

procedure CrossBuildText(Self: Pointer); register;
begin
end;

function NewForeignCross(kind, letter, textPos: LongInt): Pointer;
begin
  Result := AllocMem(ForeignTCrossScale^.Table.InstanceSize);
  PPointer(Result)^ := ClassPtr(ForeignTCrossScale);
  PLongInt(PByte(Result) + 4)^ := kind;
  PLongInt(PByte(Result) + 24)^ := textPos;
  PLongInt(PByte(Result) + 28)^ := letter;
  PByte(PByte(Result) + 32)^ := 5;
  Move(PAnsiChar('cross')^, (PByte(Result) + 33)^, 5);
end;

{ ---- bitmap and canvas ---- }

function NewBitmap(dc: HDC): Pointer;
var
  canvas, image: Pointer;
begin
  image := AllocMem(HostTBitmapImage^.Table.InstanceSize);
  PPointer(image)^ := ClassPtr(HostTBitmapImage);
  canvas := AllocMem(HostTCanvas^.Table.InstanceSize);
  PPointer(canvas)^ := ClassPtr(HostTCanvas);
  // A handle that is no DC comes first, then the DC.
  PLongWord(PByte(canvas) + 4)^ := GetStockObject(BLACK_PEN);
  PLongWord(PByte(canvas) + 8)^ := 12345;
  PLongWord(PByte(canvas) + 16)^ := dc;
  Result := AllocMem(HostTBitmap^.Table.InstanceSize);
  PPointer(Result)^ := ClassPtr(HostTBitmap);
  // Another object (no canvas) and a stray number before the canvas.
  PPointer(PByte(Result) + 8)^ := image;
  PLongWord(PByte(Result) + 12)^ := $00400000;
  PPointer(PByte(Result) + 24)^ := canvas;
end;

{ ---- reading tables ---- }

function ClassOfObj(obj: Pointer): Pointer;
begin
  Result := PPointer(obj)^;
end;

function TableEntry(cls: Pointer; offset: LongInt): Pointer;
begin
  Result := PPointer(PByte(cls) + offset)^;
end;

function ClassNameOf(cls: Pointer): ShortString;
var
  p: PShortString;
begin
  p := PShortString(TableEntry(cls, vmtClassName));
  if p = nil then Result := '(nil)' else Result := p^;
end;

function ParentOf(cls: Pointer): Pointer;
var
  p: PPointer;
begin
  p := PPointer(TableEntry(cls, vmtParent));
  if p = nil then Result := nil else Result := p^;
end;

procedure FreeObjectRaw(obj: Pointer);
begin
  if obj = nil then Exit;
  TDestroyProc(Guarded(TableEntry(ClassOfObj(obj), vmtDestroy), 0))(obj, 1);
end;

function FreeObject(obj: Pointer): string;
begin
  Result := '';
  if obj = nil then Exit;
  FreeObjectRaw(obj);
  Result := LastCallFault;
end;

function CountHeaps: THeapCount;
var
  heaps: array[0..63] of THandle;
  n, i: DWORD;
  e: TProcessHeapEntry;
begin
  Result.Blocks := 0;
  Result.Bytes := 0;
  n := GetProcessHeaps(64, @heaps[0]);
  if n > 64 then n := 64;
  for i := 0 to n - 1 do
  begin
    if not HeapLock(heaps[i]) then Continue;
    FillChar(e, SizeOf(e), 0);
    while HeapWalk(heaps[i], e) do
      if (e.wFlags and PROCESS_HEAP_ENTRY_BUSY) <> 0 then
      begin
        Inc(Result.Blocks);
        Inc(Result.Bytes, e.cbData);
      end;
    HeapUnlock(heaps[i]);
  end;
end;

procedure MakeHostClasses;
begin
  HostTObject := NewHostClass('TObject', nil, 4);
  HostTList := NewHostClass('TList', HostTObject, 16);
  HostTObjectList := NewHostClass('TObjectList', HostTList, 20);
  HostTPersistent := NewHostClass('TPersistent', HostTObject, 4);
  HostTGraphic := NewHostClass('TGraphic', HostTPersistent, 24);
  HostTBitmap := NewHostClass('TBitmap', HostTGraphic, 40);
  HostTCanvas := NewHostClass('TCanvas', HostTPersistent, 32);
  HostTBitmapImage := NewHostClass('TBitmapImage', HostTObject, 16);
  // TList's virtual methods: Grow at slot 0, Notify at slot 1.
  HostTList^.Table.Slots[0] := @THostList.Grow;
  HostTList^.Table.Slots[1] := @THostList.Notify;
  HostTObjectList^.Table.Slots[0] := @THostList.Grow;
  HostTObjectList^.Table.Slots[1] := @THostList.Notify;

  ForeignTObject := NewHostClass('TObject', nil, 4);
  ForeignTAnaBase := NewHostClass('TAnaBase', ForeignTObject, 24);
  ForeignTAnaCombiBase := NewHostClass('TAnaCombiBase', ForeignTAnaBase, 232);
  ForeignTCrossScale := NewHostClass('TCrossScale', ForeignTAnaCombiBase, 232);
  ForeignTCrossScale^.Table.Destroy := @CrossDestroy;
  ForeignTCrossScale^.Table.Slots[5] := @CrossDraw;
  ForeignTCrossScale^.Table.Slots[7] := @CrossBuildText;
end;

end.
