// A window of another X client for the end-to-end tests: placed over a
// given rectangle of the screen, above every managed window, it reports on
// standard output when it is mapped and each button press it receives.
// Usage: CoverWindow X Y WIDTH HEIGHT (ends when killed).

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    Display* Connection = XOpenDisplay(nullptr);
    if (!Connection) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetWindowAttributes Attributes{};
    // Not managed by the window manager: it stays exactly where it is put, on top.
    Attributes.override_redirect = True;
    Attributes.background_pixel = 0xCC3333;
    Attributes.event_mask = ButtonPressMask | StructureNotifyMask;
    const Window Cover = XCreateWindow(
        Connection, DefaultRootWindow(Connection), std::atoi(argv[1]), std::atoi(argv[2]),
        unsigned(std::atoi(argv[3])), unsigned(std::atoi(argv[4])), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &Attributes);
    XMapRaised(Connection, Cover);
    XFlush(Connection);
    for (;;) {
        XEvent Event;
        XNextEvent(Connection, &Event);
        if (Event.type == MapNotify)
            std::printf("mapped\n");
        else if (Event.type == ButtonPress)
            std::printf("press %u\n", Event.xbutton.button);
        std::fflush(stdout);
    }
}
