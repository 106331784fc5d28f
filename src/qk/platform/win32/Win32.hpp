#pragma once
// Our Win32 layer over X11 and GLX: windows, messages, input, device contexts, pixel
// formats, WGL and the console, as the window, input and logging code of this project use
// them. Everything lives in qk::win32.
#include "qk/platform/win32/Gdi.hpp"
#include "qk/platform/win32/Kernel.hpp"
#include "qk/platform/win32/Keyboard.hpp"
#include "qk/platform/win32/Types.hpp"
#include "qk/platform/win32/User.hpp"
#include "qk/platform/win32/Wgl.hpp"
