// Resource identifiers of the workbench's dialogs.
#pragma once

// Numbers that tie the dialog templates to the code handling them; each dialog takes its own
// hundred and its controls count up from it.
#define IDD_CALIBRATION 200
#define IDC_CAL_IMAGE 201
#define IDC_CAL_PIXEL 204
#define IDC_CAL_FILE 205
#define IDC_CAL_FROMFILE 206
#define IDC_CAL_BYSIZE 207
#define IDC_CAL_SIZE 208
#define IDC_CAL_UNIT 209
#define IDC_CAL_BYDIST 210
#define IDC_CAL_MEASURE 211
#define IDC_CAL_LENGTH 212
#define IDC_CAL_LENGTH_UNIT 213

#define IDD_ANGLE 300
#define IDC_ANGLE_VALUE 301

#define IDD_HELP 400
#define IDC_HELP_TEXT 401
