{ What the run finds: one line per check and the counts of passed and
  failed checks, and what the call guard found across every call into the
  plug-in. }
unit checklog;

{$mode delphi}

interface

var
  Passed, Failed: Integer;

{ Prints "PASS name" or "FAIL name: detail" and counts it. }
procedure Check(const name: string; ok: Boolean; const detail: string = '');

{ Every guarded call is counted; what a callee did not keep is noted. }
var
  GuardedCalls: Integer;
  GuardFaults: string;

{ Counts the guarded call that returned last and notes what it did not
  keep, under the name what. }
procedure Track(const what: string);

{ The guard's findings over the whole run, the destructors called from
  the list's Notify included, and the host entries the plug-in called
  without a use for them. }
procedure CheckGuard;

implementation

uses sysutils, callguard, hostshape;

procedure Check(const name: string; ok: Boolean; const detail: string = '');
begin
  if ok then
  begin
    Inc(Passed);
    WriteLn('PASS ', name);
  end
  else
  begin
    Inc(Failed);
    if detail <> '' then WriteLn('FAIL ', name, ': ', detail)
    else WriteLn('FAIL ', name);
  end;
  Flush(Output);
end;

procedure Track(const what: string);
var
  f: string;
begin
  Inc(GuardedCalls);
  f := LastCallFault;
  if f <> '' then GuardFaults := GuardFaults + ' [' + what + ':' + f + ']';
end;

procedure CheckGuard;
var
  i: Integer;
begin
  for i := 0 to High(NotifyLog) do
    if NotifyLog[i].FreeFault <> '' then
      GuardFaults := GuardFaults + ' [Destroy from Notify:' + NotifyLog[i].FreeFault + ']';
  Check(Format('EBX, ESI, EDI, EBP, ESP, the x87 control word and stack, DF across %d calls',
    [GuardedCalls]), GuardFaults = '', GuardFaults);
  Check('the plug-in called no host entry it has no use for', UnexpectedCalls = 0,
    IntToStr(UnexpectedCalls) + ' calls');
end;

end.
