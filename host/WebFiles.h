// What the page asks of the program's side besides input (WebFiles.cpp):
// the entry points web/page.js calls. The colours are the adapter's current
// ones, as the editor's own export takes them.
#pragma once

extern "C" {
// Exports the cursor file at the host path: kind 0 as .CUR bytes, 1 as the
// true-colour image of a PNG; the page hears through zuvrol_web_exported or
// zuvrol_web_export_failed.
void zuvrol_web_export(const char* path, int kind);
// The visible picture now, reported as the screenshot "capture".
void zuvrol_web_capture();
// True when the program waits for input with everything delivered.
int zuvrol_web_idle();
}
