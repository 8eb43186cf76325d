{ Checks of the results and the six lines against those computed here:
  after Draw, and after Calculate and BuildText called alone on wiped
  fields. }
unit resultchecks;

{$mode delphi}

interface

procedure CheckResultsAfterDraw;
procedure CheckCalculate;
procedure CheckBuildText;

implementation

uses sysutils, pluginshape, checklog, hostdata, plugincalls, expectedresults;

procedure CheckResults(const how: string);
var
  d, a, d12, d13, v: Extended;
  bad: string;
begin
  if Dist2 <> nil then
  begin
    Expect2(188, 116, 305, 157, d, a);
    bad := '';
    if not SameExt(Ext(Dist2, offDistance), d) then
      bad := bad + ' Distance ' + ExtText(Ext(Dist2, offDistance)) + ', not ' + ExtText(d) + ';';
    if not SameExt(Ext(Dist2, offLineAngle), a) then
      bad := bad + ' LineAngle ' + ExtText(Ext(Dist2, offLineAngle)) + ', not ' + ExtText(a) + ';';
    Check('TDist2Info results at +248 and +264 (' + how + ')', bad = '', bad);
  end;
  if Dist3 <> nil then
  begin
    Expect3(210, 160, 330, 185, 150, 60, d12, d13, v);
    bad := '';
    if not SameExt(Ext(Dist3, offDistance12), d12) then
      bad := bad + ' Distance12 ' + ExtText(Ext(Dist3, offDistance12)) + ', not ' + ExtText(d12) + ';';
    if not SameExt(Ext(Dist3, offDistance13), d13) then
      bad := bad + ' Distance13 ' + ExtText(Ext(Dist3, offDistance13)) + ', not ' + ExtText(d13) + ';';
    if not SameExt(Ext(Dist3, offVertexAngle), v) then
      bad := bad + ' VertexAngle ' + ExtText(Ext(Dist3, offVertexAngle)) + ', not ' + ExtText(v) + ';';
    Check('TDist3Info results at +248, +264 and +280 (' + how + ')', bad = '', bad);
  end;
end;

procedure CheckCalculate;
begin
  // Results wiped, then recomputed by the slot alone.
  if Dist2 <> nil then
  begin
    FillChar((PByte(Dist2) + offDistance)^, 26, 0);
    CallPlain(Dist2, slotCalculate, 'Calculate TDist2Info');
  end;
  if Dist3 <> nil then
  begin
    FillChar((PByte(Dist3) + offDistance12)^, 42, 0);
    CallPlain(Dist3, slotCalculate, 'Calculate TDist3Info');
  end;
  CheckResults('Calculate');
end;

procedure CheckText(const how: string);
var
  d: string;
begin
  if Dist2 <> nil then
  begin
    d := LinesDiffer(LinesOf(Dist2), Text2(Dist2));
    Check('TDist2Info six lines (' + how + ')', d = '', d);
  end;
  if Dist3 <> nil then
  begin
    d := LinesDiffer(LinesOf(Dist3), Text3(Dist3));
    Check('TDist3Info six lines (' + how + ')', d = '', d);
  end;
end;

procedure CheckBuildText;
var
  i: Integer;
begin
  for i := 0 to 5 do
  begin
    if Dist2 <> nil then PShortString(PByte(Dist2) + offLines + 33 * i)^ := 'stale';
    if Dist3 <> nil then PShortString(PByte(Dist3) + offLines + 33 * i)^ := 'stale';
  end;
  if Dist2 <> nil then CallPlain(Dist2, slotBuildText, 'BuildText TDist2Info');
  if Dist3 <> nil then CallPlain(Dist3, slotBuildText, 'BuildText TDist3Info');
  CheckText('BuildText');
end;

procedure CheckResultsAfterDraw;
begin
  CheckResults('Draw');
  CheckText('Draw');
end;

end.
