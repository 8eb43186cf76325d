{ The host's records as the plug-in reads them: packed, every field at its
  fixed byte offset, the gaps between the fields the plug-in uses held as
  filler. CheckRecordLayout proves the offsets at start-up. }
unit hostrecords;

{$mode delphi}

interface

type
  THostStartInfo = packed record
    AppHandle: LongWord;     // +0
    HostWnd: LongWord;       // +4
    ToolWnd: LongWord;       // +8, written by OpenAnalysis
    KindId: LongInt;         // +12
    SubId: LongInt;          // +16
  end;

  TCloseRequest = packed record
    Mode: Byte;              // +0: 0 normal, nonzero quiet
    Rest: array[1..15] of Byte;
  end;

  TImageHeader = packed record
    Fill0: array[0..55] of Byte;
    KindCode: array[0..3] of AnsiChar;      // +56
    Fill60: array[60..315] of Byte;
    Magnification: SmallInt;                // +316
    Calibration: Single;                    // +318
    Fill322: array[322..325] of Byte;
    PosX: Single;                           // +326
    PosY: Single;                           // +330
    Fill334: array[334..741] of Byte;
    Width: SmallInt;                        // +742
    Height: SmallInt;                       // +744
    Fill746: array[746..775] of Byte;
    AltKindCode: array[0..3] of AnsiChar;   // +776
    Fill780: array[780..2649] of Byte;
    Orientation: SmallInt;                  // +2650
    FreeAngle: Double;                      // +2652
    Fill2660: array[2660..4095] of Byte;
  end;

  TTextBlockPos = packed record
    X, Y: LongInt;
    Unused: array[0..7] of Byte;
  end;

  PImageRecord = ^TImageRecord;
  TImageRecord = packed record
    Fill0: array[0..43] of Byte;
    DisplayBitmap: Pointer;                 // +44, a TBitmap
    Objects: Pointer;                       // +48, a TObjectList
    CombiCount: LongInt;                    // +52
    Fill56: array[56..59] of Byte;
    TextBlockPos: array[0..3] of TTextBlockPos;  // +60
    Fill124: array[124..66810] of Byte;
    HostSelected: Byte;                     // +66811
    Fill66812: array[66812..66827] of Byte;
    FileName: array[0..127] of AnsiChar;    // +66828
    Fill66956: array[66956..67083] of Byte;
    ViewHdr: TImageHeader;                  // +67084
    ImageHdr: TImageHeader;                 // +71180
  end;

  TPanelEntry = packed record
    Slot: LongInt;
    Rest: array[4..255] of Byte;
  end;

  PViewState = ^TViewState;
  TViewState = packed record
    Fill0: array[0..1059] of Byte;
    PreviewColor: LongInt;                  // +1060
    ToolLeft: LongInt;                      // +1064
    ToolTop: LongInt;                       // +1068
    Fill1072: array[1072..1079] of Byte;
    PanelCount: LongInt;                    // +1080
    Fill1084: array[1084..1891] of Byte;
    Panels: array[0..24] of TPanelEntry;    // +1892
  end;

  TDisplayMap = packed record
    Fill0: array[0..7] of Byte;
    SlotImages: PLongInt;                   // +8
  end;

  TMouseButtonRecord = packed record
    Button: Byte;                           // +0
    Shift: Byte;                            // +1
    X: LongInt;                             // +2
    Y: LongInt;                             // +6
    Panel: LongInt;                         // +10
  end;

  TMouseMoveRecord = packed record
    Shift: Byte;                            // +0
    X: LongInt;                             // +1
    Y: LongInt;                             // +5
    Panel: LongInt;                         // +9
  end;

{ Empty when every field sits where the plug-in looks for it. }
function CheckRecordLayout: string;

implementation

uses sysutils;

function CheckRecordLayout: string;
var
  bad: string;

  procedure Expect(const name: string; actual, wanted: PtrUInt);
  begin
    if actual <> wanted then
      bad := bad + Format(' %s at %d, not %d;', [name, actual, wanted]);
  end;

var
  img: PImageRecord;
  vs: PViewState;
  h: ^TImageHeader;
  si: ^THostStartInfo;
  dm: ^TDisplayMap;
  mb: ^TMouseButtonRecord;
  mm: ^TMouseMoveRecord;
begin
  bad := '';
  img := nil; vs := nil; h := nil; si := nil; dm := nil; mb := nil; mm := nil;
  Expect('ToolWnd', PtrUInt(@si^.ToolWnd), 8);
  Expect('SubId', PtrUInt(@si^.SubId), 16);
  Expect('KindCode', PtrUInt(@h^.KindCode), 56);
  Expect('Magnification', PtrUInt(@h^.Magnification), 316);
  Expect('Calibration', PtrUInt(@h^.Calibration), 318);
  Expect('PosX', PtrUInt(@h^.PosX), 326);
  Expect('PosY', PtrUInt(@h^.PosY), 330);
  Expect('Width', PtrUInt(@h^.Width), 742);
  Expect('Height', PtrUInt(@h^.Height), 744);
  Expect('AltKindCode', PtrUInt(@h^.AltKindCode), 776);
  Expect('Orientation', PtrUInt(@h^.Orientation), 2650);
  Expect('FreeAngle', PtrUInt(@h^.FreeAngle), 2652);
  Expect('header size', SizeOf(TImageHeader), 4096);
  Expect('DisplayBitmap', PtrUInt(@img^.DisplayBitmap), 44);
  Expect('Objects', PtrUInt(@img^.Objects), 48);
  Expect('CombiCount', PtrUInt(@img^.CombiCount), 52);
  Expect('TextBlockPos[1]', PtrUInt(@img^.TextBlockPos[1]), 76);
  Expect('HostSelected', PtrUInt(@img^.HostSelected), 66811);
  Expect('FileName', PtrUInt(@img^.FileName), 66828);
  Expect('ViewHdr', PtrUInt(@img^.ViewHdr), 67084);
  Expect('ImageHdr', PtrUInt(@img^.ImageHdr), 71180);
  Expect('ImageHdr.Width', PtrUInt(@img^.ImageHdr.Width), 71922);
  Expect('ViewHdr.Height', PtrUInt(@img^.ViewHdr.Height), 67828);
  Expect('PreviewColor', PtrUInt(@vs^.PreviewColor), 1060);
  Expect('PanelCount', PtrUInt(@vs^.PanelCount), 1080);
  Expect('Panels[2]', PtrUInt(@vs^.Panels[2]), 1892 + 512);
  Expect('SlotImages', PtrUInt(@dm^.SlotImages), 8);
  Expect('button X', PtrUInt(@mb^.X), 2);
  Expect('button Panel', PtrUInt(@mb^.Panel), 10);
  Expect('move X', PtrUInt(@mm^.X), 1);
  Expect('move Panel', PtrUInt(@mm^.Panel), 9);
  Result := bad;
end;

end.
