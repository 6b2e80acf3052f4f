/* The peer of StartupBench: the least an X11 program does to show a
   window (open the display, make a window, name it, map it), then waits
   to be ended. */
#include <X11/Xlib.h>
#include <unistd.h>

int main(void)
{
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 575, 155, 0, 0, WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, w, "Minimal X Window");
    XMapWindow(d, w);
    XFlush(d);
    for (;;)
        pause();
}
