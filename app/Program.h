#pragma once

#include <functional>

#include "TApplication.h"

class TFileArgument;

// The program's start: fonts and classes made known, the main window built from its
// description, shown, and the message loop run until the window closes. A failure on the
// way is shown by the failure display and ends the run. `built`, when given, runs once the
// window is built, before it shows.
void RunProgram(TApplication& application, TShowState state = TShowState::Normal,
                const std::function<void()>& built = {});

// Opens a file the program was handed from outside (its command line, or another start of
// it) in the main window as if the user had chosen it in the open dialog; a failure, an
// argument that names no local file among them, shows in the failure display.
void OpenHandedFile(const TFileArgument& file);
