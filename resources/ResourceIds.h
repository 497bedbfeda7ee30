// Resource and control ids, shared by the resource script and the code.
#pragma once

#define IDI_POMELIRA 101
#define IDD_SETUP 105
#define IDM_OPTIONS 109

// Popup menu commands.
#define IDC_SINGLE_SIZE 40002
#define IDC_DOUBLE_SIZE 40003
#define IDC_MUTE 40004
#define IDC_ASPECT_RATIO 40005
#define IDC_PAUSE 40006
#define IDC_ALWAYS_ON_TOP 40007
#define IDC_VOLUME_UP 40008
#define IDC_VOLUME_DOWN 40009
#define IDC_BORDERLESS 40010

// Setup dialog controls.
#define IDC_RUN_DEMO 1
#define IDC_RESOLUTION_LIST 1002
#define IDC_STRETCH 1003
#define IDC_INFO 1004
#define IDC_EXIT 1006
#define IDC_NOTE 1007
#define IDC_LOOP 1008
#define IDC_MUSIC 1009
#define IDC_FULLSCREEN 1010
#define IDC_WEB 1011
#define IDC_FULLSCREEN_GROUP 1013
#define IDC_DEPTH_LIST 1014
#define IDC_RATE_LIST 1015
