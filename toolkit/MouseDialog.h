// The mouse settings dialog: the horizontal and vertical sensitivity (the
// driver's mickeys per 8 pixels, 1..100), the motion correction and the
// exchange of the left and right buttons, with a test that puts the values
// in force and asks whether to keep them, cancel, confirm and, when asked
// for, save to the "[mys]" section of the configuration file.
//
// The controls alone change nothing: the values reach the mouse only
// through the test, confirm and save buttons and Enter. Cancel and Esc put
// back the settings the dialog started with, whatever a test kept.
#pragma once

namespace toolkit {

// Runs the dialog until it is confirmed, saved or cancelled. withSave adds
// the save button and makes the window 16 pixels taller.
void MouseSettingsDialog(bool withSave);

}  // namespace toolkit
