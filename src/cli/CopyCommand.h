#pragma once

#include "ExportOptions.h"

class XMLAccessor;
struct ExportSettings;

// --copy-to DIR: the music of the chosen playlists, and the playlists beside it, copied onto a device.
namespace CopyCommand {

// Copies the playlists --playlist and --playlist-id name (each may be given more than once), or with --all every
// playlist of songs (not the library's own lists, not folders), finding each song's file as the other exports do.
// Prints progress on a terminal and one summary line; answers the exit status.
int run(const XMLAccessor &library, const ExportOptions &options, const ExportSettings &settings);

} // namespace CopyCommand
