// What the plug-in's logic needs of Windows, for builds where Windows is not
// there (the native test build). Whoever links the logic outside Windows
// supplies SetWindowTextA and MessageBoxA; the native test host records each
// caption per window, and each box.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define WM_USER 0x0400
#define MB_OK 0x0
#define MB_ICONWARNING 0x30
#define MB_ICONINFORMATION 0x40

BOOL SetWindowTextA(HWND hwnd, const char* text);
int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type);
