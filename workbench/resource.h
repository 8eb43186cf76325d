// Resource identifiers of the workbench's dialogs.
#pragma once

#define IDD_CALIBRATION 200
#define IDC_CAL_IMAGE 201
#define IDC_CAL_VALUE 202
#define IDC_CAL_MAG 203
#define IDC_CAL_PIXEL 204
#define IDC_CAL_FILE 205
#define IDC_CAL_FROMFILE 206

#define IDD_ANGLE 300
#define IDC_ANGLE_VALUE 301
