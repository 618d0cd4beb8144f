#pragma once

// Opaque handle types of the Windows-shaped interfaces. Each is a pointer to
// its own incomplete type, so handles of different kinds never convert into
// one another; null means "none".

struct HWND__;
using HWND = HWND__*;

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

using HANDLE = void*;
using HGLOBAL = HANDLE;
