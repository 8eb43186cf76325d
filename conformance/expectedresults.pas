{ What the measurements' results and six lines should be, computed here
  in Extended from their points. }
unit expectedresults;

{$mode delphi}

interface

type
  TSixLines = array[0..5] of string;

{ Distance and line angle of a two-point measurement. }
procedure Expect2(x1, y1, x2, y2: LongInt; out dist, angle: Extended);
{ Distances from point 1 and the angle at point 1 of a three-point
  measurement. }
procedure Expect3(x1, y1, x2, y2, x3, y3: LongInt; out d12, d13, vertex: Extended);

{ The six lines obj holds. }
function LinesOf(obj: Pointer): TSixLines;
{ Empty when got is want; otherwise the lines that differ. }
function LinesDiffer(const got, want: TSixLines): string;
{ The lines a two-point and a three-point measurement should hold, built
  from their points and results. }
function Text2(obj: Pointer): TSixLines;
function Text3(obj: Pointer): TSixLines;

implementation

uses sysutils, math, hostdata, pluginshape;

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

end.
