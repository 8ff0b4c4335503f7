#pragma once
// Resource and control ids of the data source's own resources.
#define IDD_MAIN_DIALOG 134
#define IDC_PANEL_HOST 1096
#define IDC_PREVIEW 1103
