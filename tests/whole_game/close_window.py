#!/usr/bin/env python3
"""Closes the windows of a process as a window manager's close button does:

  close_window.py PID

Every window on the display ($DISPLAY) whose _NET_WM_PID is PID gets the
WM_PROTOCOLS client message WM_DELETE_WINDOW, which a window manager sends
when the user clicks the window's close button. Exits with 0 when at least
one window got it, with 1 when the process has no window on the display.
Talks to the display through the X library (libX11), which the window's
own program uses too; no window manager needs to run.
"""

import ctypes
import ctypes.util
import sys

CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0
ANY_PROPERTY_TYPE = 0
SUCCESS = 0

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    # The X library's event: 24 longs, whatever kind it holds.
    _fields_ = [("client_message", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


def load_x_library():
    name = ctypes.util.find_library("X11")
    if name is None:
        sys.exit("close_window.py: no X library (libX11)")
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = Window
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = Atom
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window),
                             ctypes.POINTER(Window), ctypes.POINTER(ctypes.POINTER(Window)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, Atom, ctypes.POINTER(Atom),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
    x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(Event)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def children(x, display, window):
    root, parent = Window(), Window()
    found = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not x.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                        ctypes.byref(found), ctypes.byref(count)):
        return []
    listed = [found[i] for i in range(count.value)]
    if found:
        x.XFree(found)
    return listed


def window_pid(x, display, window, pid_atom):
    kind, form = Atom(), ctypes.c_int()
    items, after = ctypes.c_ulong(), ctypes.c_ulong()
    value = ctypes.POINTER(ctypes.c_ubyte)()
    if x.XGetWindowProperty(display, window, pid_atom, 0, 1, 0, ANY_PROPERTY_TYPE,
                            ctypes.byref(kind), ctypes.byref(form), ctypes.byref(items),
                            ctypes.byref(after), ctypes.byref(value)) != SUCCESS:
        return None
    pid = None
    if value and form.value == 32 and items.value == 1:
        # Format 32 comes as the library's longs.
        pid = ctypes.cast(value, ctypes.POINTER(ctypes.c_long))[0]
    if value:
        x.XFree(value)
    return pid


def main():
    if len(sys.argv) != 2 or not sys.argv[1].isdigit():
        sys.exit("usage: close_window.py PID")
    pid = int(sys.argv[1])
    x = load_x_library()
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("close_window.py: cannot open the display")
    pid_atom = x.XInternAtom(display, b"_NET_WM_PID", 0)
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete_window = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    closed = 0
    waiting = [x.XDefaultRootWindow(display)]
    while waiting:
        window = waiting.pop()
        waiting.extend(children(x, display, window))
        if window_pid(x, display, window, pid_atom) != pid:
            continue
        event = Event()
        message = event.client_message
        message.type = CLIENT_MESSAGE
        message.window = window
        message.message_type = protocols
        message.format = 32
        message.data[0] = delete_window
        message.data[1] = 0  # CurrentTime
        x.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
        closed += 1
    x.XSync(display, 0)
    x.XCloseDisplay(display)
    print(f"close_window.py: asked {closed} window(s) of process {pid} to close")
    return 0 if closed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
