{ Checks of the measurement classes' tables: SelfPtr, ClassName,
  InstanceSize, the parent chain to TObject, the nil tables, the entries
  below the class pointer and slots 0 to 14. }
unit classchecks;

{$mode delphi}

interface

procedure CheckClasses;

implementation

uses sysutils, hostshape, checklog, hostdata;

procedure CheckClasses;
const
  Names2: array[0..4] of string = ('TDist2Info', 'TDistInfo', 'TAnaCombiBase', 'TAnaBase', 'TObject');
  Names3: array[0..4] of string = ('TDist3Info', 'TDistInfo', 'TAnaCombiBase', 'TAnaBase', 'TObject');
  Sizes2: array[0..4] of LongInt = (292, 248, 232, 24, 4);
  Sizes3: array[0..4] of LongInt = (316, 248, 232, 24, 4);

  procedure One(cls: Pointer; const names: array of string; const sizes: array of LongInt);
  var
    c: Pointer;
    i, off: Integer;
    bad: string;
  begin
    bad := '';
    c := cls;
    for i := 0 to High(names) do
    begin
      if c = nil then
      begin
        bad := bad + Format(' chain ends after %d classes;', [i]);
        Break;
      end;
      if TableEntry(c, vmtSelfPtr) <> c then bad := bad + ' ' + names[i] + ' SelfPtr;';
      if ClassNameOf(c) <> names[i] then
        bad := bad + Format(' class %d named %s, not %s;', [i, ClassNameOf(c), names[i]]);
      if LongInt(PtrUInt(TableEntry(c, vmtInstanceSize))) <> sizes[i] then
        bad := bad + Format(' %s InstanceSize %d, not %d;',
          [names[i], LongInt(PtrUInt(TableEntry(c, vmtInstanceSize))), sizes[i]]);
      off := vmtIntfTable;
      while off <= vmtDynamicTable do
      begin
        if TableEntry(c, off) <> nil then bad := bad + Format(' %s entry %d not nil;', [names[i], off]);
        Inc(off, 4);
      end;
      off := vmtSafeCallException;
      while off <= vmtDestroy do
      begin
        if TableEntry(c, off) = nil then bad := bad + Format(' %s entry %d nil;', [names[i], off]);
        Inc(off, 4);
      end;
      c := ParentOf(c);
    end;
    if (bad = '') and (c <> nil) then bad := ' TObject has a parent';
    for i := 0 to 14 do
      if TableEntry(cls, 4 * i) = nil then bad := bad + Format(' slot %d nil;', [i]);
    Check('class table of ' + names[0] + ': SelfPtr, ClassName, InstanceSize, Parent chain',
      bad = '', bad);
  end;

begin
  if Dist2Class <> nil then One(Dist2Class, Names2, Sizes2);
  if Dist3Class <> nil then One(Dist3Class, Names3, Sizes3);
end;

end.
