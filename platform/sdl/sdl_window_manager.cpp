// Whether a window manager runs on the display of the show's window. On X11
// without one (kiosk setups, demo machines, bare Xvfb) nobody carries out a
// full-screen request: the window keeps its size while SDL takes it for the
// desktop's and draws a cropped, enlarged picture. The front end then makes
// the window cover the desktop itself. Xlib is SDL's own, already loaded:
// its few calls are looked up at run time rather than linked.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include "platform/sdl/sdl_internal.h"

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
struct Xlib {
    Atom (*intern_atom)(Display*, const char*, Bool);
    int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                               unsigned long*, unsigned long*, unsigned char**);
    int (*free)(void*);
    Window (*default_root_window)(Display*);
};

bool load_xlib(Xlib* x) {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    x->intern_atom = reinterpret_cast<decltype(x->intern_atom)>(dlsym(lib, "XInternAtom"));
    x->get_window_property =
        reinterpret_cast<decltype(x->get_window_property)>(dlsym(lib, "XGetWindowProperty"));
    x->free = reinterpret_cast<decltype(x->free)>(dlsym(lib, "XFree"));
    x->default_root_window =
        reinterpret_cast<decltype(x->default_root_window)>(dlsym(lib, "XDefaultRootWindow"));
    return x->intern_atom && x->get_window_property && x->free && x->default_root_window;
}

// EWMH: a running manager names a window of its own in the root window's
// _NET_SUPPORTING_WM_CHECK. (That window names itself too; reading it is left
// out, since a window gone with its manager would be an X error that ends
// the process.)
bool x11_manager_present(Display* display) {
    Xlib x = {};
    if (!load_xlib(&x)) return true;   // cannot tell: trust the request
    const Atom check = x.intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;   // no manager ever ran on this display
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = x.get_window_property(display, x.default_root_window(display), check, 0, 1,
                                             False, XA_WINDOW, &type, &format, &count, &after,
                                             &data) == Success &&
                       data && type == XA_WINDOW && format == 32 && count == 1;
    if (data) x.free(data);
    return named;
}
#endif

}  // namespace

bool sdl_window_manager_present(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return x11_manager_present(info.info.x11.display);
#endif
    (void)window;
    return true;   // Wayland compositors and other systems carry out the request
}
