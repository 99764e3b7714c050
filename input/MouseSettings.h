// The mouse settings in the configuration file: section "[mys]" with
//   x-citlivost      MickeyRatioX   CfgUInt16  (9 when missing: MouseStartup's value)
//   y-citlivost      MickeyRatioY   CfgUInt16
//   korekce pohybu   MotionScaling  CfgBool
//   zamena tlacitek  SwapButtons    CfgBool
// A missing or unreadable file leaves the settings as they are, and a failed
// rewrite leaves the file as it was; the save the user asks for reports its
// failure (the dialog says so), the start-up's own reading none.
#pragma once

namespace input {

// Describes the four keys and reads (save = false) or rewrites (save =
// true) the configuration file (ConfigFileName). False when a rewrite
// failed.
bool MouseSettingsFile(bool save);
// Reads the settings at start-up, right after MouseStartup, and gives them
// to the driver: the ratios, then the motion scaling (which also sets the
// full-screen range and centres the pointer). The button exchange acts on
// every read by itself.
void LoadMouseSettings();
// Writes the four current settings (the mouse settings dialog sets them
// first); false when the file could not be rewritten.
bool SaveMouseSettings();

}  // namespace input
