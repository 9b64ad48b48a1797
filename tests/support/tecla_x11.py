#!/usr/bin/env python3
"""Presses and releases keys on the X display in $DISPLAY, one after the other, as a keyboard
would (XTEST). Each argument is a key name (keysym): Return, Escape, a, 7, slash, period.

Native dialogs of the program (its confirm boxes, its file chooser) are outside the pages the
DevTools protocol reaches; this answers them. Usage: tecla_x11.py Return
"""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
for name in sys.argv[1:]:
    keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    if not keycode:
        sys.exit(f"no key {name}")
    xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
    xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
    x11.XFlush(display)
x11.XCloseDisplay(display)
