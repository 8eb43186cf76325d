{ The plug-in's side as this host declares it: the export's signature, the
  slots of the measurement objects as procedural types declared register
  and their numbers in the class table, the objects' fields by offset, the
  messages the plug-in sends the host, the tool window's control
  identifiers; and the readers of a measurement object's fields and
  points. }
unit pluginshape;

{$mode delphi}

interface

type
  { Every export takes seven pointers. }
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

  { A coordinate of a point not yet placed. }
  Absent = -9999;

{ The entry at slot n of obj's class table. }
function Slot(obj: Pointer; n: Integer): Pointer;

{ Fields of obj by offset. }
function I32(obj: Pointer; off: Integer): LongInt;
procedure SetI32(obj: Pointer; off: Integer; v: LongInt);
function Ext(obj: Pointer; off: Integer): Extended;

{ Extended values compared bit for bit, and shown with their bits. }
function SameExt(a, b: Extended): Boolean;
function ExtText(v: Extended): string;

{ count coordinates of obj from offset first, as "x,y,...". }
function PointsText(obj: Pointer; first, count: Integer): string;
{ Whether the coordinates of obj from offset first are want. }
function HasPoints(obj: Pointer; first: Integer; const want: array of LongInt): Boolean;
{ want as "x,y,...". }
function WantText(const want: array of LongInt): string;

implementation

uses sysutils, hostshape;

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

end.
