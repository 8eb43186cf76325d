// The suite run under another decimal separator. With
// ZARVEK_TEST_DECIMAL set (the separator to use), the user's decimal
// separator is set to it for the run and given back at its end; the
// test entry that does this runs alone, so no other program sees it.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

class DecimalSeparatorRun : public ::testing::Environment {
 public:
  void SetUp() override {
    char wanted[8] = {};
    if (GetEnvironmentVariableA("ZARVEK_TEST_DECIMAL", wanted, sizeof wanted) ==
        0)
      return;
    ASSERT_NE(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_,
                             sizeof saved_),
              0);
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, wanted));
    active_ = true;
    char now[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, now, sizeof now);
    ASSERT_STREQ(now, wanted);
  }
  void TearDown() override {
    if (active_) SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_);
  }

 private:
  char saved_[8] = {};
  bool active_ = false;
};

::testing::Environment* const kDecimalSeparatorRun =
    ::testing::AddGlobalTestEnvironment(new DecimalSeparatorRun);

}  // namespace
