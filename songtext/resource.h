// Resource and control numbers. Every text has a Traditional Chinese twin in
// the string table, kChineseText higher (songtext_zh.rc).
#pragma once

#define IDD_CONFIG 101

// Configuration dialog
#define IDC_AUTO_RESIZE 1000
#define IDC_USER_PATH_CHECK 1001
#define IDC_EXTENSION 1003
#define IDC_USER_PATH 1004
#define IDC_CREDITS 1005
#define IDC_FILE_GROUP 1006
#define IDC_EXTENSION_LABEL 1007

// Texts
#define IDS_NO_FILENAME 1
#define IDS_CANT_OPEN 2
#define IDS_ERROR_CREATING 3
#define IDS_OK 4
#define IDS_CANCEL 5
#define IDS_CREDITS 6
#define IDS_FILE_GROUP 7
#define IDS_EXTENSION_LABEL 8
#define IDS_USER_PATH 9
#define IDS_AUTO_RESIZE 10

#define kChineseText 100
