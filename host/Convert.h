// zuvrol --convert IN OUT [--palette FILE.PAL] [--hotspot X,Y] [--format F]
//                [--size S] [--shadow] [--role NAME] [--inherits NAME]
//
// Converts one cursor between .KUR, Windows .CUR, PNG and Xcursor, or
// writes a set of pointers (host/ConvertTheme.h: an Xcursor theme, a
// Windows scheme, a sheet) from one cursor or a directory of files named by
// their roles. It runs without the emulated machine, without a window and
// without reading or writing the configuration.
//
// Exit codes: 0 done; 1 the input cannot be read or converted, or the
// output cannot be written (one line on standard error naming the file and
// the reason; no output is left behind and a file that was there is not
// touched); 2 a usage error.
#pragma once

namespace host {

// Whether the command line asks for a conversion: --convert among the words
// before a "--".
bool WantsConvert(int argc, const char* const* argv);
// Runs the conversion; the result is the process's exit code.
int RunConvert(int argc, const char* const* argv);

}  // namespace host
