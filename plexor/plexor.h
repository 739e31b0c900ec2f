// What plexor's dialogs and its module entries share: the chain, the module
// being prepared, and the chain operations of the main window. Everything
// here but the processing entries runs on plexor's window thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "chain.h"

extern HINSTANCE gPlexorInstance;
extern DspModule gPlexorModule;
extern Chain gChain;
extern PendingModule gPending;
extern HWND gMainWindow;
extern HWND gChainList;
extern volatile LONG gQuitting;

// Lines "description (file)" of the DSP libraries in plexor's directory.
std::vector<std::string> listLibraries();
// Loads the library of a line into gPending; its modules' descriptions.
std::vector<std::string> listModules(const std::string& line);
void preparePending(int index);
void releasePending();
// Joins the pending module to the chain and the list; false when it did not.
bool addPending();
void restoreChain();

void removeRow(int row);
void moveRow(int row, int direction);  // -1 up, +1 down
void toggleRow(int row);
void configureRow(int row);

// The main window (dialogs.cpp).
INT_PTR CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window thread's look at a message before it is dispatched.
void noteListClick(const MSG& message);
void afterListClick(const MSG& message);
