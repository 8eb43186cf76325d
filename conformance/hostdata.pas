{ The host this program builds around the plug-in: the loaded DLL and its
  entry points, the start and close records, an image record with both
  headers, the view state and display map, the image list and the owning
  object list with another plug-in's block first, the display bitmap (a
  32-bit DIB in a memory DC with the host's pen, brush and font) and its
  pixels; and the measurements placed in that image. }
unit hostdata;

{$mode delphi}

interface

uses windows, hostrecords, hostshape;

const
  ImgW = 400;
  ImgH = 300;
  HostKindId = 8;
  HostSubId = 77;

var
  Dll: HMODULE;
  ExpOpen, ExpStart, ExpClose, ExpMouseOn, ExpMouseMove, ExpMouseOff: Pointer;

  StartInfo: THostStartInfo;
  CloseReq: TCloseRequest;
  Image: PImageRecord;
  View: PViewState;
  DispMap: TDisplayMap;
  ImageList, ObjList: THostList;

  Dc: HDC;
  Pixels: PLongWord;
  Cross: Pointer;

  Dist2, Dist3: Pointer;   // the placed measurements B and C
  Dist2Class, Dist3Class: Pointer;

{ Makes the host's classes, the image, its lists, the display bitmap and
  the view. }
procedure BuildHost;

{ The display bitmap cleared to black. }
procedure ClearBitmap;
{ How many of the display bitmap's pixels are not black. }
function LitPixels: Integer;
{ The colour of the display bitmap at x, y. }
function PixelAt(x, y: Integer): LongWord;

implementation

uses sysutils, pluginshape;

var
  SlotImages: array[0..3] of LongInt;
  Dib: HBITMAP;
  Pen: HPEN;
  Brush: HBRUSH;
  Font: HFONT;

procedure BuildImageRecord;
var
  hdr: ^TImageHeader;
  k: Integer;
begin
  Image := AllocMem(SizeOf(TImageRecord));
  StrPCopy(Image^.FileName, 'C:\images\cells.tif');
  for k := 0 to 1 do
  begin
    if k = 0 then hdr := @Image^.ImageHdr else hdr := @Image^.ViewHdr;
    hdr^.KindCode := 'ABCD';
    hdr^.AltKindCode := 'WXYZ';
    hdr^.Magnification := 1000;
    hdr^.Calibration := 1.28;
    hdr^.PosX := 0;
    hdr^.PosY := 0;
    hdr^.Width := ImgW;
    hdr^.Height := ImgH;
    hdr^.Orientation := 0;
    hdr^.FreeAngle := 0;
  end;
  for k := 0 to 3 do
  begin
    Image^.TextBlockPos[k].X := 4;
    Image^.TextBlockPos[k].Y := 4 + 72 * k;
  end;
end;

{ The display bitmap: a 32-bit top-down DIB in a memory DC with the
  host's pen, brush and font selected. }
procedure BuildDisplayBitmap;
var
  bi: TBitmapInfo;
  bits: Pointer;
begin
  FillChar(bi, SizeOf(bi), 0);
  bi.bmiHeader.biSize := SizeOf(TBitmapInfoHeader);
  bi.bmiHeader.biWidth := ImgW;
  bi.bmiHeader.biHeight := -ImgH;
  bi.bmiHeader.biPlanes := 1;
  bi.bmiHeader.biBitCount := 32;
  bi.bmiHeader.biCompression := BI_RGB;
  Dc := CreateCompatibleDC(0);
  bits := nil;
  Dib := CreateDIBSection(Dc, bi, DIB_RGB_COLORS, bits, 0, 0);
  Pixels := bits;
  SelectObject(Dc, Dib);
  Pen := CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  Brush := CreateSolidBrush(RGB(0, 0, 128));
  Font := CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, 'Arial');
  SelectObject(Dc, Pen);
  SelectObject(Dc, Brush);
  SelectObject(Dc, Font);
  SetTextColor(Dc, RGB(255, 255, 255));
  SetBkColor(Dc, RGB(0, 0, 128));
  SetBkMode(Dc, OPAQUE);
  Image^.DisplayBitmap := NewBitmap(Dc);
end;

{ The image's objects: another plug-in's block A first; capacity 1, so
  the plug-in's first append has to grow the list. Then the image list
  with the one image. }
procedure BuildLists;
begin
  ObjList := NewList(HostTObjectList, 1, True);
  Cross := NewForeignCross(10, 0, 0);
  SetI32(Cross, offOwnerImage, LongInt(PtrUInt(Image)));
  ListPut(ObjList, Cross);
  Image^.Objects := ObjList;
  Image^.CombiCount := 1;

  ImageList := NewList(HostTList, 4, False);
  ListPut(ImageList, Image);
end;

procedure BuildView;
begin
  View := AllocMem(SizeOf(TViewState));
  View^.PreviewColor := $00FFFF;
  View^.ToolLeft := 600;
  View^.ToolTop := 80;
  View^.PanelCount := 1;
  View^.Panels[0].Slot := 0;
  SlotImages[0] := 0;
  DispMap.SlotImages := @SlotImages[0];
end;

procedure BuildHost;
begin
  MakeHostClasses;
  BuildImageRecord;
  BuildDisplayBitmap;
  BuildLists;
  BuildView;
end;

procedure ClearBitmap;
begin
  FillChar(Pixels^, ImgW * ImgH * 4, 0);
  GdiFlush;
end;

function LitPixels: Integer;
var
  i: Integer;
  p: PLongWord;
begin
  GdiFlush;
  Result := 0;
  p := Pixels;
  for i := 0 to ImgW * ImgH - 1 do
  begin
    if (p^ and $FFFFFF) <> 0 then Inc(Result);
    Inc(p);
  end;
end;

function PixelAt(x, y: Integer): LongWord;
begin
  GdiFlush;
  Result := PLongWord(PByte(Pixels) + (y * ImgW + x) * 4)^ and $FFFFFF;
end;

end.
