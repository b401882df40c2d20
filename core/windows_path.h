// A Windows path that names one file whatever the editor's working folder.
#pragma once

// A drive and a separator ("C:\", "C:/") or a share ("\\server\share\"). A
// relative path, and one that begins with a folder variable such as
// %AppData%, would be resolved against the editor's working folder instead.
// Null is not one.
bool IsFullWindowsPath(const char* path);

// The same for a list the plug-in opens: where the POSIX file layer stands in
// for Windows' (the native tests), its full paths count too.
bool IsFullListPath(const char* path);
