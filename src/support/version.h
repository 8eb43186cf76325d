/* The version of the plug-in and the workbench, written only here: the
   code (GetVersionNo), both resource scripts and scripts/package.sh read
   it. Preprocessor lines only, for the resource compiler; the package
   script reads the four numbers. */
#ifndef ZARVEK_SUPPORT_VERSION_H
#define ZARVEK_SUPPORT_VERSION_H

#define ZARVEK_VERSION_MAJOR 1
#define ZARVEK_VERSION_MINOR 1
#define ZARVEK_VERSION_PATCH 1
#define ZARVEK_VERSION_BUILD 0

#define ZARVEK_VERSION_STR2(n) #n
#define ZARVEK_VERSION_STR(n) ZARVEK_VERSION_STR2(n)
/* FILEVERSION and PRODUCTVERSION: 1,1,1,0 */
#define ZARVEK_VERSION_NUMBERS                                      \
  ZARVEK_VERSION_MAJOR, ZARVEK_VERSION_MINOR, ZARVEK_VERSION_PATCH, \
      ZARVEK_VERSION_BUILD
/* "1.1.1.0" */
#define ZARVEK_VERSION_TEXT                                            \
  ZARVEK_VERSION_STR(ZARVEK_VERSION_MAJOR)                             \
  "." ZARVEK_VERSION_STR(ZARVEK_VERSION_MINOR) "." ZARVEK_VERSION_STR( \
      ZARVEK_VERSION_PATCH) "." ZARVEK_VERSION_STR(ZARVEK_VERSION_BUILD)

#endif
