// The workbench: a desktop host in which a person opens pictures, shows
// them in a grid of panels and measures them with the real plug-in. It
// plays the host's whole part through the reference host's library:
// image records, object lists, display bitmaps, the five messages, the
// cursors, its controls locked while the plug-in asks, and every object's
// Draw on each repaint.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "image_file.h"
#include "ref_host.h"
#include "support/handles.h"
#include "measurement_records.h"
#include "results.h"
#include "undo.h"
#include "view_setup.h"

namespace workbench {

struct SavedFile;

// Menu and toolbar commands.
namespace cmd {
constexpr int Open = 1001;
constexpr int ExportResults = 1002;
constexpr int SavePanel = 1003;
constexpr int SaveMeasurements = 1004;
constexpr int OpenMeasurements = 1005;
constexpr int ExportPicture = 1006;
constexpr int SaveMeasurementsAs = 1007;
constexpr int ClosePicture = 1008;
constexpr int Exit = 1009;
constexpr int CopyResults = 1101;
constexpr int Undo = 1102;
constexpr int Redo = 1103;
constexpr int Layout1 = 1201;  // 1201 to 1206: 1, 2, 4, 9, 16, 25 panels
constexpr int NextLayout = 1207;
constexpr int ZoomIn = 1210;
constexpr int ZoomOut = 1211;
constexpr int OneToOne = 1212;
constexpr int Fit = 1213;
constexpr int TurnLeft = 1214;
constexpr int TurnRight = 1215;
constexpr int Mirror = 1216;
constexpr int FreeAngle = 1217;
constexpr int Calibration = 1301;
constexpr int SelectImage = 1302;
constexpr int Analysis = 1401;
constexpr int HowToMeasure = 1501;
constexpr int PanelImage0 = 3000;  // 3000 + image index: show in panel
}  // namespace cmd

// Child window identifiers: panel p is kPanelId0 + p.
constexpr int kPanelId0 = 100;
constexpr int kResultsId = 90;
constexpr int kStatusId = 91;
constexpr int kToolbarId0 = 60;  // toolbar buttons 60 and up

// A registered message the workbench answers, for programs that watch it
// (the real-input test): wParam one of the queries, the result as below.
extern const wchar_t kQueryMessage[];  // L"ZarvekWorkbenchQuery"
namespace query {
constexpr WPARAM Controls = 1;  // bits below
constexpr WPARAM ResultRows = 2;
constexpr WPARAM Images = 3;
constexpr WPARAM Layout = 4;
constexpr WPARAM Calibration = 5;  // the active image's figure, its bits
constexpr WPARAM Unsaved = 6;      // 1 when closing would ask first
constexpr WPARAM ActivePanel = 7;  // its index
constexpr WPARAM Tool = 8;         // 2 or 3 for the tool chosen, else 0
constexpr LRESULT MenuAllEnabled = 1, MenuAllDisabled = 2, AnalysisOpen = 4,
                  ToolbarAllEnabled = 8, ToolbarAllDisabled = 16;
}  // namespace query

extern const wchar_t kMainClass[];     // L"ZarvekWorkbench"
extern const wchar_t kAnalysisName[];  // the analysis's menu caption
// Caption of the message box naming pictures that could not be read.
extern const wchar_t kUnreadTitle[];  // L"Pictures not opened"
extern const wchar_t kHowToTitle[];   // L"How to measure"

// A message box lists at most this many files.
constexpr size_t kListedFiles = 20;
// The items one a line for a message box, at most kListedFiles of them
// and how many more.
std::wstring ShortList(const std::vector<std::wstring>& items);
// ShortList, with every item also written to standard error: a list of
// failures, whole where it can be read.
std::wstring FileList(const std::vector<std::wstring>& items);
void WriteStdError(const std::wstring& text);

struct OpenImage {
  std::wstring path;
  ImageView view;
  bool hasPixelSize = false;  // the file's pixel size calibrates it
  double pixelMicrometres = 0;
  refhost::FilePixelSize fileSize;  // all the file says of its pixels
  // The pixels for the status line's value: those shown, and a 16-bit
  // grey picture's raw values where they were kept.
  std::shared_ptr<const refhost::PictureBuffer> picture;
  bool grey = false;
  std::shared_ptr<const std::vector<uint16_t>> grey16;
  std::wstring unit = kPixelUnit;  // of the results
  // A page of a multi-page file: each page is a picture of its own.
  int page = 0, pages = 1;
};

// The picture's name as the user sees it: its path, and for a page of a
// multi-page file "[page k of n]" after it.
std::wstring PictureName(const OpenImage& o);

class Workbench {
 public:
  explicit Workbench(const Options& options);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  // Loads the plug-in and makes the windows (shown when show is set).
  bool Create(bool show, std::wstring* error);
  // Reads a picture and adds it as an image in the first free panel; when
  // all are taken, the layout grows if grow is set, else the image stays
  // open without a panel. Each page of a multi-page file becomes a picture
  // of its own. False with a reason.
  bool AddImageFile(const std::wstring& path, std::wstring* error,
                    bool grow = true);
  // One message box over the main window naming pictures that could not
  // be read, each with its reason (a list cut as ShortList cuts it; all of
  // them on standard error); none for an empty list.
  void TellUnreadPictures(const std::vector<std::wstring>& unread);
  // Opens pictures one after the other, the status line saying which of
  // how many; Esc stops it. The ones that cannot be read are named after.
  void OpenFiles(const std::vector<std::wstring>& files);
  // The message loop until the main window is gone; the exit code.
  int Run();

  HWND Window() const { return main_; }
  HWND Panel(int panel) const;
  refhost::Host& Host() { return *host_; }
  int ImageCount() const { return static_cast<int>(images_.size()); }
  const OpenImage& Image(int image) const { return images_[image]; }

  int Layout() const { return layout_; }
  void SetLayout(int panels);
  // Sizes the main window so that every panel of the layout is w x h
  // (the window may grow past the screen).
  void SetPanelSize(int w, int h);
  void ShowInPanel(int panel, int image);  // image -1: none
  int PanelImage(int panel) const;
  int ActivePanel() const { return active_; }
  void SetActivePanel(int panel);

  // View commands on the active panel's image.
  void Zoom(double factor);
  void SetZoom(double zoom);
  void FitView();
  void Turn(int quarters);
  void Mirror();
  void SetFreeAngle(double degrees);
  // Calibration of an image's header; its measurements recalculate.
  void SetCalibration(int image, float calibration, int16_t magnification);
  // One pixel of the image is size long in unit (a name of kLengthUnits):
  // the 32-bit figure closest to it, the record's magnification kept.
  // False for a size that is no length.
  bool SetPixelSize(int image, double size, const std::wstring& unit);
  // The calibration from a finished two-point measurement of the image
  // (its index in the image's object list) that is length long in unit.
  bool CalibrateByDistance(int image, int object, double length,
                           const std::wstring& unit);
  // The finished two-point measurements of an image: object list index
  // and length in pixels.
  std::vector<std::pair<int, double>> KnownDistances(int image) const;
  void ToggleSelected(int image);

  bool OpenAnalysis();
  void CloseAnalysis();
  bool AnalysisOpen() const;

  // Whether every one of the host's menus and toolbar buttons is enabled
  // (locked: every one disabled), read from the menu bar and the buttons.
  bool MenusEnabled() const;
  bool MenusDisabled() const;
  bool ToolbarEnabled() const;
  bool ToolbarDisabled() const;
  HCURSOR Cursor() const { return cursor_; }

  // Repaints panels as the host does for a redraw request: the picture,
  // every object's Draw, then the screen.
  void RepaintPanel(int panel);
  void RepaintAll();
  // Result blocks of every image, in image and list order.
  std::vector<ResultRow> Results();
  // Rows shown in the results pane.
  int ResultsShown() const { return static_cast<int>(shownRows_.size()); }
  // The CSV and the panel's PNG, each written all or nothing; false with
  // the reason in *error (when given).
  bool WriteResults(const std::wstring& csvPath, std::wstring* error = nullptr);
  bool SavePanel(int panel, const std::wstring& pngPath,
                 std::wstring* error = nullptr);
  // File > Close picture: the image goes with its measurements (asking
  // first when they are not saved, unless ask is false); the panels and
  // the history follow. False when it stays.
  bool ClosePicture(int image, bool ask = true);
  void CopyResults();

  // The measurements of every open image as a text file (all or
  // nothing), and back: the plug-in's objects recreated in each image
  // named (opened when it is not) through their own Create and Assign.
  // False with a reason. Opening reads, checks and resolves the whole
  // file before it changes anything, and asks before it replaces
  // measurements no file holds; *message then holds a note (or nothing)
  // on success, the reason on failure, nothing when the user cancelled.
  bool SaveMeasurements(const std::wstring& path, std::wstring* error);
  bool OpenMeasurements(const std::wstring& path, std::wstring* message);
  // The file the measurements came from or were last saved to; empty
  // when none.
  const std::wstring& MeasurementsFile() const { return measurementsFile_; }
  // The whole image at full resolution with every object's Draw at 1:1,
  // as PNG (all or nothing).
  bool ExportPicture(int image, const std::wstring& pngPath,
                     std::wstring* error = nullptr);
  // Whether measurements exist that no saved measurements file holds
  // (closing asks first then); an exported CSV or picture holds none.
  bool Unsaved();

  // Edit > Undo and Redo: the measurements of the pictures the last
  // change touched as they were before it (after it), made again through
  // their own Create and Assign. False when there is nothing to do or the
  // plug-in holds the host's controls.
  bool Undo();
  bool Redo();
  const UndoHistory& History() const { return history_; }
  // The label of a result row's measurement (the pane's last column, the
  // CSV's and the clipboard's, kept in measurement files).
  void SetLabel(int image, int object, const std::wstring& label);

 private:
  static LRESULT CALLBACK MainProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  static LRESULT CALLBACK PanelProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  LRESULT OnMain(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnPanel(int panel, HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnPanelPress(int panel, HWND h, UINT msg, WPARAM wp, int x, int y);
  LRESULT OnPanelRelease(int panel, HWND h, UINT msg, WPARAM wp, int x, int y);
  LRESULT OnPanelMove(int panel, WPARAM wp, int x, int y);
  LRESULT OnQuery(WPARAM query);
  void OnCommand(int id);
  // OnCommand, with any exception it ends in told to the user.
  void OnCommandReported(int id);
  // One page of a file; *pages says how many it has.
  bool AddImage(const std::wstring& path, int page, std::wstring* error,
                bool grow, int* pages);
  // A page already read, added as AddImage adds it; its index.
  int AddDecodedImage(const std::wstring& path, int page,
                      const refhost::DecodedFile& file, bool grow);
  bool OpenMeasurementsChecked(const std::wstring& path, std::wstring* message);
  struct OpenPlan;
  void PlanOpening(const SavedFile& file, OpenPlan* plan,
                   std::vector<std::wstring>* problems);
  bool AskReplaceUnsaved(const SavedFile& file, const OpenPlan& plan,
                         std::vector<bool>* replace);
  void ApplyOpening(const SavedFile& file, const MeasurementClasses& classes,
                    OpenPlan* plan, const std::vector<bool>& replace);
  // The image shows measurements that no saved file holds.
  bool ImageUnsaved(int image);
  void OnHostMessage(const refhost::LoggedMessage& m);
  bool RegisterClasses(HINSTANCE inst, std::wstring* error);
  bool LoadPlugin(std::wstring* error);
  void BuildAccelerators();
  void BuildResultsPane(HINSTANCE inst);
  zarvek::UniqueMenu BuildMenu();
  HMENU MenuBar() const;         // the main window's; null without one
  HMENU PanelImageMenu() const;  // View > Image in this panel
  void BuildToolbar();
  void UpdateMenuChecks();
  void UpdatePanelImageMenu();
  void SetControlsEnabled(bool enabled);
  void LayoutChildren();
  void ApplyPanels();
  void ApplyImageView(int image);
  template <typename Change>
  void ChangeView(Change&& change);
  void RepaintImage(int image);
  void BlitPanel(int panel);
  void RefreshResults();
  // The pane's selection follows the pictures', and a row the user
  // selects selects its measurement (and only it) in its picture.
  void ShowPaneSelection(const std::vector<ResultRow>& rows);
  void SelectFromPane(int row);
  LRESULT OnPaneNotify(const NMHDR& n);
  // Each change of the measurements becomes a step to undo once it is
  // over (no placement under way, no button held on a panel).
  void ObserveMeasurements();
  bool PutBack(const UndoHistory::Step& step);
  void UpdateUndoMenu();
  void ScheduleResults();
  void UpdateStatus();
  // The picture pixel under the pointer on a panel, both frames, and its
  // value; written into a buffer of its own (the mouse-move path makes
  // no allocation) and shown when the line's text changes.
  void ShowPointer(int panel, int x, int y);
  void ShowStatusText();
  std::wstring ToolStatus() const;
  int ChosenTool() const;  // 2 or 3: the tool window's tool; 0 none
  void KeepToolOffResults();
  void HowToMeasure();
  int ActiveImage() const;
  void OpenFilesDialog();
  void RememberOpenFolder(const std::wstring& path);
  void ExportDialog();
  void SavePanelDialog();
  void CalibrationDialog();
  bool SaveMeasurementsDialog();
  // File > Save: to the measurements' own file, or as the dialog asks.
  bool SaveMeasurementsToFile();
  void OpenMeasurementsDialog();
  void ExportPictureDialog();
  bool AskBeforeClosing();
  void MarkKept();
  // Only the images marked now count as kept as they are.
  void MarkKept(const std::vector<bool>& images);
  void FreeAngleDialog();
  void PaintFrames(HDC dc);

  Options options_;
  std::unique_ptr<refhost::Host> host_;
  struct Cursors;
  std::unique_ptr<Cursors> cursors_;
  HWND main_ = nullptr;
  HWND panels_[zarvek::kMaxPanels] = {};
  HWND results_ = nullptr, status_ = nullptr;
  std::vector<HWND> toolbar_;
  zarvek::UniqueAccelerators accel_;
  zarvek::UniqueFont font_;
  std::vector<OpenImage> images_;
  int panelImage_[zarvek::kMaxPanels];
  int layout_ = 1;
  int active_ = 0;
  int viewW_ = 0, viewH_ = 0;  // every panel's size
  RECT panelRect_[zarvek::kMaxPanels] = {};
  bool locked_ = false;
  HCURSOR cursor_ = nullptr;
  bool resultsPending_ = false;
  std::vector<ResultRow> shownRows_;
  // The texts the pane's cells hold, row by row, as last written.
  std::vector<std::vector<std::wstring>> shownCells_;
  std::vector<bool> paneSelected_;  // as last set on the pane's rows
  bool settingPane_ = false;        // the pane's changes are our own
  // The splitter between the panels and the results pane.
  int resultsW_ = 360;  // the results pane's width, moved by the splitter
  bool splitting_ = false;
  bool OnSplitter(int x) const;
  // The rows as the measurements files last saved or opened hold them.
  std::vector<ResultRow> keptRows_;
  std::wstring measurementsFile_;
  // Panning with the mouse.
  int panPanel_ = -1;
  bool ctrlClick_ = false;  // a Ctrl+click's release is the host's too
  int clickPanel_ = -1;     // panel of the left press a release may click
  // The status line: the active panel's picture, the pointer, the tool.
  std::wstring statusHead_, statusTool_;
  wchar_t pointerText_[128] = {};
  static constexpr size_t kStatusChars = 1024;
  wchar_t statusShown_[kStatusChars] = {};
  // A press on a panel that was not the active one only makes it active;
  // it reaches the plug-in, at its own position, once the mouse has moved
  // beyond the system's drag distance before the release.
  struct HeldPress {
    int panel = -1;
    int x = 0, y = 0;
    uint8_t button = 0, shift = 0;
  };
  HeldPress held_;
  int chosenPanel_ = -1;  // panel whose last click only chose it
  POINT panFrom_ = {};
  UINT queryMessage_ = 0;
  // Folder of the picture opened last: where the Open dialog starts.
  std::wstring openFolder_;
  MeasurementClasses classes_;
  UndoHistory history_;
  // Labels of measurements, typed in the results pane; the objects that
  // are gone take theirs with them at the next refresh.
  LabelMap labels_;
  HWND labelEdit_ = nullptr;  // the pane's label editor while it is open
  int labelRow_ = -1;
  void EditLabel(int row);
  void EndLabelEdit(bool keep);
  static LRESULT CALLBACK LabelEditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR,
                                        DWORD_PTR) noexcept;
};

}  // namespace workbench
