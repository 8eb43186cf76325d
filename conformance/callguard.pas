{ Calls into the plug-in through a guard that watches what the callee must
  leave alone.

  A call is written as an ordinary Pascal call of a procedural type (the
  compiler lays out registers and stack in the declared convention); the
  procedural value is not the target itself but GuardEntry, which passes
  the registers and the stack through untouched, loads fixed values into
  EBX, ESI, EDI and EBP, calls the target, and then records what came back:
  those four registers, how far ESP moved, the x87 control word, the x87
  tag word and the direction flag. Then it gives the caller its own
  registers back and sets ESP to where the declared convention puts it, so
  a callee that removes the wrong number of bytes is reported instead of
  bringing the program down.

  Guards nest: a callback of ours that calls into the plug-in again uses
  the next frame. }
unit callguard;

{$mode delphi}
{$asmmode intel}

interface

type
  PGuardFrame = ^TGuardFrame;
  TGuardFrame = packed record
    Target: Pointer;        // the routine called
    Pops: LongInt;          // bytes of stack arguments the callee removes
    Ret: Pointer;           // the caller's return address
    CallerEBX, CallerESI, CallerEDI, CallerEBP: LongWord;
    EntryESP: LongWord;     // ESP just before the call, return address popped
    EntryCW: Word;
    Pad0: Word;
    AfterEBX, AfterESI, AfterEDI, AfterEBP: LongWord;
    AfterESP: LongWord;
    AfterCW: Word;
    Pad1: Word;
    AfterFlags: LongWord;
    Env: array[0..6] of LongWord;  // fnstenv image after the call
  end;

const
  GuardEBX = $B1B2B3B4;
  GuardESI = $51525354;
  GuardEDI = $D1D2D3D4;
  GuardEBP = $E1E2E3E4;
  MaxGuardDepth = 8;

var
  GuardFrames: array[0..MaxGuardDepth - 1] of TGuardFrame;
  GuardTop: PGuardFrame;

{ Prepares the next call: returns the address to call instead of Target. }
function Guarded(Target: Pointer; Pops: LongInt): Pointer;

{ The frame of the call that returned last at the current depth. }
function LastCall: PGuardFrame;

{ After a fault inside a guarded call the frames above mark are
  abandoned: the call never came back through the guard. }
procedure GuardRewind(mark: PGuardFrame);

{ Empty when the last call kept everything; otherwise what changed. }
function LastCallFault: string;

implementation

uses sysutils;

const
  GuardFrameSize = SizeOf(TGuardFrame);

var
  ScratchEAX: LongWord;
  ScratchEDX: LongWord;
  CallTarget: Pointer;

procedure GuardEntry; assembler; nostackframe;
asm
  mov  [ScratchEAX], eax
  mov  eax, [GuardTop]
  mov  [eax + TGuardFrame.CallerEBX], ebx
  mov  [eax + TGuardFrame.CallerESI], esi
  mov  [eax + TGuardFrame.CallerEDI], edi
  mov  [eax + TGuardFrame.CallerEBP], ebp
  pop  dword ptr [eax + TGuardFrame.Ret]
  mov  [eax + TGuardFrame.EntryESP], esp
  fnstcw word ptr [eax + TGuardFrame.EntryCW]
  mov  ebx, [eax + TGuardFrame.Target]
  mov  [CallTarget], ebx
  add  dword ptr [GuardTop], GuardFrameSize
  mov  eax, [ScratchEAX]
  mov  ebx, GuardEBX
  mov  esi, GuardESI
  mov  edi, GuardEDI
  mov  ebp, GuardEBP
  call dword ptr [CallTarget]
  mov  [ScratchEAX], eax
  mov  [ScratchEDX], edx
  sub  dword ptr [GuardTop], GuardFrameSize
  mov  eax, [GuardTop]
  mov  [eax + TGuardFrame.AfterEBX], ebx
  mov  [eax + TGuardFrame.AfterESI], esi
  mov  [eax + TGuardFrame.AfterEDI], edi
  mov  [eax + TGuardFrame.AfterEBP], ebp
  mov  [eax + TGuardFrame.AfterESP], esp
  fnstcw word ptr [eax + TGuardFrame.AfterCW]
  pushfd
  pop  dword ptr [eax + TGuardFrame.AfterFlags]
  // fnstenv masks every exception; fldenv puts the state back as it was.
  fnstenv [eax + TGuardFrame.Env]
  fldenv [eax + TGuardFrame.Env]
  cld
  mov  esp, [eax + TGuardFrame.EntryESP]
  add  esp, [eax + TGuardFrame.Pops]
  mov  ebx, [eax + TGuardFrame.CallerEBX]
  mov  esi, [eax + TGuardFrame.CallerESI]
  mov  edi, [eax + TGuardFrame.CallerEDI]
  mov  ebp, [eax + TGuardFrame.CallerEBP]
  push dword ptr [eax + TGuardFrame.Ret]
  mov  edx, [ScratchEDX]
  mov  eax, [ScratchEAX]
  ret
end;

function Guarded(Target: Pointer; Pops: LongInt): Pointer;
begin
  if PtrUInt(GuardTop) >= PtrUInt(@GuardFrames[MaxGuardDepth - 1]) then
    raise Exception.Create('guarded calls nested too deeply');
  FillChar(GuardTop^, SizeOf(TGuardFrame), 0);
  GuardTop^.Target := Target;
  GuardTop^.Pops := Pops;
  Result := @GuardEntry;
end;

function LastCall: PGuardFrame;
begin
  Result := GuardTop;
end;

procedure GuardRewind(mark: PGuardFrame);
begin
  GuardTop := mark;
end;

function LastCallFault: string;
var
  f: PGuardFrame;
  moved: LongInt;
begin
  f := GuardTop;
  Result := '';
  if f^.AfterEBX <> GuardEBX then Result := Result + Format(' EBX %.8x', [f^.AfterEBX]);
  if f^.AfterESI <> GuardESI then Result := Result + Format(' ESI %.8x', [f^.AfterESI]);
  if f^.AfterEDI <> GuardEDI then Result := Result + Format(' EDI %.8x', [f^.AfterEDI]);
  if f^.AfterEBP <> GuardEBP then Result := Result + Format(' EBP %.8x', [f^.AfterEBP]);
  moved := LongInt(f^.AfterESP - f^.EntryESP);
  // The call pushed a return address that the callee's ret removed.
  if moved <> f^.Pops then
    Result := Result + Format(' ESP moved by %d, not %d', [moved, f^.Pops]);
  if f^.AfterCW <> f^.EntryCW then
    Result := Result + Format(' x87 control word %.4x, was %.4x', [f^.AfterCW, f^.EntryCW]);
  if (f^.Env[2] and $FFFF) <> $FFFF then
    Result := Result + Format(' x87 stack not empty (tag word %.4x)', [f^.Env[2] and $FFFF]);
  if (f^.AfterFlags and $400) <> 0 then
    Result := Result + ' direction flag set';
end;

initialization
  GuardTop := @GuardFrames[0];
end.
