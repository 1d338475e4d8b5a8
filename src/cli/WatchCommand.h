#pragma once

#include "ExportOptions.h"

// --all --watch: the export run once, then again each time the library file changed and was left alone for a
// moment, until SIGINT or SIGTERM.
namespace WatchCommand {

// Runs the export of `options` (an All command, its `watch` set), then watches its library on the application's event
// loop, which must exist. One line on stderr per run: a run that failed says why in its own lines, and the next change
// is tried again. Answers 0 once a signal ended the watch, or the status of a first run whose options cannot work at
// all (no library file, a usage error).
int run(ExportOptions options);

} // namespace WatchCommand
