/*
 * Defines the globals the main window's handlers share, with their starting values.
 */
#include "FormMain/FormMainState.h"

TfrmMain *frmMain = nullptr;
bool VideoAuthorized = false;
int NewWindowFromBet = 0;
