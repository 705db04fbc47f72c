// The Win32 and common-controls declarations, without winbase.h's Yield() macro, which would eat
// the toolkit's Window::Yield.
#pragma once

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#undef Yield
