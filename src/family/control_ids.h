// Control identifiers of the plug-in's two windows: stable for the host
// and the tests, unique within each window. A host finds a control
// through the window's handle by its identifier, at any depth.
#pragma once

namespace zarvek {

// The tool window's. Any of them is found with FindControl(form, id);
// step by step, a page's controls are
//   GetDlgItem(GetDlgItem(GetDlgItem(form, PageControl1), Dist2TabSheet),
//              Dist2SXEdit).
// An edit's identifier is its page's base + 10 + (tag mod 10).
namespace ctl {
// On the form, in tab order where they take the focus.
constexpr int DummyButton = 1000;
constexpr int PosPanel = 1001;
constexpr int PosTitleLbl = 1002;
constexpr int NoSetSpeedButton = 1010;
constexpr int Dist2SpeedButton = 1011;
constexpr int Dist3SpeedButton = 1012;
constexpr int PageControl1 = 1020;
constexpr int BkStsCheckBox = 1030;
constexpr int DeleteBtn = 1031;
constexpr int ResetBtn = 1032;
constexpr int CloseBtn = 1033;
// The pages, children of PageControl1.
constexpr int Dist2TabSheet = 1100;
constexpr int Dist3TabSheet = 1200;
constexpr int NoSetTabSheet = 1300;
// On Dist2TabSheet.
constexpr int DIst2XPosLabel = 1101;
constexpr int DIst2YPosLabel = 1102;
constexpr int DIst2Point1Label = 1103;
constexpr int DIst2Point2Label = 1104;
constexpr int Dist2SXEdit = 1110;  // tag 10
constexpr int Dist2SYEdit = 1111;  // tag 11
constexpr int Dist2EXEdit = 1112;  // tag 12
constexpr int Dist2EYEdit = 1113;  // tag 13
constexpr int P2PreviewImage = 1120;
constexpr int P2PasteButton = 1121;
// On Dist3TabSheet.
constexpr int DIst3XPosLabel = 1201;
constexpr int DIst3YPosLabel = 1202;
constexpr int DIst3Point1Label = 1203;
constexpr int DIst3Point2Label = 1204;
constexpr int DIst3Point3Label = 1205;
constexpr int Dist3SX1Edit = 1210;  // tag 20
constexpr int Dist3SY1Edit = 1211;  // tag 21
constexpr int Dist3EX1Edit = 1212;  // tag 22
constexpr int Dist3EY1Edit = 1213;  // tag 23
constexpr int Dist3EX2Edit = 1214;  // tag 24
constexpr int Dist3EY2Edit = 1215;  // tag 25
constexpr int P3PreviewImage = 1220;
constexpr int P3PasteButton = 1221;
}  // namespace ctl

// Control identifiers of the paste window, unique within it; found with
// FindControl(window, id). The radio buttons and the execute button are
// children of the group box.
namespace pastectl {
constexpr int PasteFigImage = 2001;
constexpr int PasteMethodGroupBox = 2002;
constexpr int ClickImgRadioButton = 2003;
constexpr int Bevel1 = 2004;
constexpr int SelectImgRadioButton = 2005;
constexpr int PasteSelImgExecButton = 2006;
constexpr int CloseButton = 2007;
}  // namespace pastectl

}  // namespace zarvek
