#pragma once

#include "TApplication.h"

// The program's start: fonts and classes made known, the main window built from its
// description, shown, and the message loop run until the window closes. A failure on the
// way is shown by the failure display and ends the run.
void RunProgram(TApplication& application, TShowState state = TShowState::Normal);
