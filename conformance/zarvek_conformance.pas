{ A host written in Object Pascal that checks Zarvek.dll's binary contract
  with declarations of its own: the records (hostrecords), the host's list,
  bitmap and canvas objects with class tables of the classic layout and
  another plug-in's result block (hostshape), and the slots of the
  measurement objects called through procedural types declared register
  (pluginshape). Every call into the DLL goes through the call guard
  (callguard), which reports what the callee failed to keep.

  This program loads the DLL, builds the host (hostdata, hostwindow) and
  runs the groups of checks (the *checks units) in order.

  Usage: zarvek_conformance [path of Zarvek.dll]
  Prints one line per check and "N passed, M failed"; exit code 1 on any
  failure. }
program zarvek_conformance;

{$mode delphi}
{$apptype console}

uses windows, sysutils, callguard, hostrecords, hostshape, checklog, hostwindow, hostdata,
  analysischecks, classchecks, drawchecks, resultchecks, editchecks, createchecks,
  evictionchecks;

{ Runs one group of checks; a fault inside the plug-in (an access
  violation, say) fails the group instead of ending the run. }
procedure Run(const name: string; group: TProcedure);
var
  mark: PGuardFrame;
begin
  mark := LastCall;
  try
    group;
  except
    on e: Exception do
    begin
      GuardRewind(mark);
      Set8087CW($1332);
      Check(name + ' ran to its end', False, e.ClassName + ': ' + e.Message);
    end;
  end;
end;

{ Ends the run when the host's own records or list are not laid out as the
  plug-in reads them. }
procedure CheckOwnDeclarations;
var
  layout: string;
begin
  layout := CheckRecordLayout;
  if layout <> '' then
  begin
    WriteLn('the host''s own declarations are wrong:', layout);
    Halt(2);
  end;
  if (PtrUInt(@THostList(nil).FCount) <> 8) or (PtrUInt(@THostList(nil).FOwnsObjects) <> 16) then
  begin
    WriteLn('the host''s list fields are not at +8 and +16');
    Halt(2);
  end;
end;

{ Loads the DLL and finds its entry points, or ends the run. }
procedure LoadPlugin(const dllPath: string);
begin
  Dll := LoadLibraryA(PAnsiChar(AnsiString(dllPath)));
  if Dll = 0 then
  begin
    WriteLn('cannot load ', dllPath, ' (error ', GetLastError, ')');
    Halt(2);
  end;
  ExpOpen := GetProcAddress(Dll, 'OpenAnalysis');
  ExpStart := GetProcAddress(Dll, 'StartAnalysis');
  ExpClose := GetProcAddress(Dll, 'CloseAnalysis');
  ExpMouseOn := GetProcAddress(Dll, 'ImageMouseOn');
  ExpMouseMove := GetProcAddress(Dll, 'ImageMouseMove');
  ExpMouseOff := GetProcAddress(Dll, 'ImageMouseOff');
  if (ExpOpen = nil) or (ExpStart = nil) or (ExpClose = nil) or (ExpMouseOn = nil) or
     (ExpMouseMove = nil) or (ExpMouseOff = nil) then
  begin
    WriteLn('the DLL lacks an entry point');
    Halt(2);
  end;
end;

{ The host built, its window made and the message box watcher started. }
function StartHost: TThreadID;
begin
  BuildHost;
  StartInfo.HostWnd := MakeHostWindow;
  StartInfo.AppHandle := StartInfo.HostWnd;
  StartInfo.KindId := HostKindId;
  StartInfo.SubId := HostSubId;
  MainThread := GetCurrentThreadId;
  Result := BeginThread(@Watch, nil);
end;

{ The groups of checks in order; a refused opening leaves nothing to
  check but the guard. }
procedure RunGroups;
begin
  Run('opening', CheckOpen);
  if BoxText = '' then
  begin
    Run('placing', CheckPlacement);
    Run('class tables', CheckClasses);
    Run('Draw', CheckDrawAll);
    Run('results after Draw', CheckResultsAfterDraw);
    Run('Calculate', CheckCalculate);
    Run('BuildText', CheckBuildText);
    Run('HitTest', CheckHitTest);
    Run('PartAction', CheckPartAction);
    Run('Create and CreateWith', CheckCreate);
    Run('Assign', CheckAssign);
    Run('Edit', CheckEdit);
    Run('eviction', CheckEviction);
    Run('closing', CheckClose);
  end;
end;

{ The host empties its list as an owning TObjectList does. }
procedure EmptyObjectList;
var
  i: Integer;
begin
  for i := ObjList.FCount - 1 downto 0 do
    if ObjList.FList^[i] <> Cross then FreeObject(ObjList.FList^[i]);
  ObjList.FCount := 0;
end;

var
  dllPath: string;
  watcher: TThreadID;
begin
  Set8087CW($1332);
  CheckOwnDeclarations;
  dllPath := 'Zarvek.dll';
  if ParamCount >= 1 then dllPath := ParamStr(1);
  LoadPlugin(dllPath);
  watcher := StartHost;
  RunGroups;
  CheckGuard;

  WatchStop := True;
  WaitForThreadTerminate(watcher, 2000);
  EmptyObjectList;

  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then Halt(1);
end.
