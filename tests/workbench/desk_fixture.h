// What the workbench's desk tests share: a workbench with the real
// plug-in and one generated picture, the panels' mouse messages, hand
// written measurement files, and the user's number separators for the
// length of a scope.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "picture.h"
#include "png_file.h"
#include "results.h"
#include "window_input.h"
#include "workbench.h"

namespace desk {

inline std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// The user's decimal and grouping separators, given back when it ends.
class UserSeparators {
 public:
  UserSeparators(const wchar_t* decimal, const wchar_t* grouping) {
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_, 8);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, grouping_, 8);
    set_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal) &&
           SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, grouping);
  }
  ~UserSeparators() {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal_);
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, grouping_);
  }
  UserSeparators(const UserSeparators&) = delete;
  UserSeparators& operator=(const UserSeparators&) = delete;
  bool Set() const { return set_; }

 private:
  wchar_t decimal_[8] = {}, grouping_[8] = {};
  bool set_ = false;
};

// A workbench in one panel with a 400 x 300 PNG.
class Bench : public ::testing::Test {
 protected:
  void SetUp() override {
    png_ = Temp(L"zarvek_desk.png");
    refhost::PictureBuffer p = refhost::MakeSamplePicture(400, 300);
    ASSERT_TRUE(refhost::WritePng(png_, p.pixels.data(), 400, 300));
    workbench::Options o;
    o.layout = layout_;
    bench_ = std::make_unique<workbench::Workbench>(o);
    std::wstring error;
    ASSERT_TRUE(bench_->Create(false, &error)) << workbench::Utf8(error);
    ASSERT_TRUE(bench_->AddImageFile(png_, &error));
    ShowWindow(bench_->Window(), SW_SHOWNA);
  }
  void TearDown() override {
    bench_.reset();
    for (const std::wstring& p : temps_) DeleteFileW(p.c_str());
  }
  std::wstring Temp(const wchar_t* name) {
    temps_.push_back(TempPath(name));
    return temps_.back();
  }
  void Pump() { wbtest::PumpMessages(); }
  void Mouse(int panel, UINT msg, int x, int y, WPARAM keys) {
    wbtest::PanelMouse(*bench_, panel, msg, x, y, keys);
  }
  // A measurements file of the given records, opened.
  void OpenRecords(const std::string& records) {
    const std::wstring file = Temp(L"zarvek_desk.txt");
    {
      std::ofstream out(workbench::Utf8(file), std::ios::binary);
      out << "zarvek-measurements 1\nimage " << workbench::Utf8(png_) << "\n"
          << records;
    }
    std::wstring error;
    ASSERT_TRUE(bench_->OpenMeasurements(file, &error))
        << workbench::Utf8(error);
    Pump();
  }

  int layout_ = 1;
  std::wstring png_;
  std::vector<std::wstring> temps_;
  std::unique_ptr<workbench::Workbench> bench_;
};

}  // namespace desk
