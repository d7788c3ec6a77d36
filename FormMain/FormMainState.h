#pragma once

class TfrmMain;

// The main window's one instance, set when the application creates it.
extern TfrmMain *frmMain;

// True once a login check has passed since the window was last shown.
extern bool VideoAuthorized;

// 1 when the latest new-window request came from the betting browser, 0 otherwise.
extern int NewWindowFromBet;
