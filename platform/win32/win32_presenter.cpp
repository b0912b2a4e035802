// The presenter's window and DirectDraw surfaces. DirectDraw is loaded at run
// time from ddraw.dll, so the program starts (and can show its dialog) on a
// machine without it. Windowed: the primary surface with a clipper on the
// window, an off-screen surface that is locked and blitted to the client area.
// Full screen: an exclusive display mode and a flip chain whose back buffer is
// locked.
//
// The window procedure turns close, keys and activation into WindowEvents for
// the sink of the pump that is running; events that arrive outside a pump
// (activation is sent while the display mode changes, inside the open) wait
// for the next pump, so none is lost.
#include <windows.h>
#include <ddraw.h>

#include "platform/win32/win32_internal.h"

namespace {

typedef HRESULT(WINAPI* DirectDrawCreateFunction)(GUID*, LPDIRECTDRAW*, IUnknown*);

struct PendingEvent {
    WindowEvent event;
    uint32_t param;
};
constexpr uint32_t PENDING_CAPACITY = 16;

struct Win32Presenter {
    int32_t width, height;
    bool windowed;
    HMODULE library;
    IDirectDraw* direct_draw;
    HWND window;
    IDirectDrawSurface* primary;
    IDirectDrawSurface* offscreen;
    IDirectDrawClipper* clipper;
    IDirectDrawSurface* target;
    RECT screen;    // windowed: the primary surface, in screen coordinates
    void* locked;   // what the last Lock returned, for Unlock
    WindowEventSink sink;
    void* sink_user;
    PendingEvent pending[PENDING_CAPACITY];
    uint32_t pending_count;
};
Win32Presenter presenter;

void deliver(WindowEvent event, uint32_t param) {
    if (presenter.sink) {
        presenter.sink(event, param, presenter.sink_user);
    } else if (presenter.pending_count < PENDING_CAPACITY) {
        presenter.pending[presenter.pending_count++] = PendingEvent{event, param};
    } else if (event == WINDOW_ACTIVATE) {
        // Only the latest activation state matters; keep room for it.
        presenter.pending[PENDING_CAPACITY - 1] = PendingEvent{event, param};
    }
}

// The part of `source` (width x height) that lands inside `visible` when all
// of it is stretched onto `whole`.
RECT visible_source(const RECT& whole, const RECT& visible, int32_t width, int32_t height) {
    const int64_t w = whole.right - whole.left, h = whole.bottom - whole.top;
    RECT source;
    source.left = LONG((visible.left - whole.left) * int64_t(width) / w);
    source.top = LONG((visible.top - whole.top) * int64_t(height) / h);
    source.right = LONG(width - (whole.right - visible.right) * int64_t(width) / w);
    source.bottom = LONG(height - (whole.bottom - visible.bottom) * int64_t(height) / h);
    return source;
}

// Also on WM_PAINT. The blit stretches when the client area is not width x
// height; its result does not matter (a lost surface is restored next frame).
// A window as large as the screen reaches past the primary surface; the
// clipper would cut that part off, but Wine's DirectDraw refuses the whole
// blit (DDERR_INVALIDRECT), so the rectangles are cut to the screen first. On
// screen the result is the same.
void blit_to_window() {
    Win32Presenter& p = presenter;
    if (!p.primary) return;
    POINT origin = {0, 0};
    ClientToScreen(p.window, &origin);
    RECT destination;
    GetClientRect(p.window, &destination);
    OffsetRect(&destination, origin.x, origin.y);
    RECT visible;
    if (!IntersectRect(&visible, &destination, &p.screen)) return;
    RECT source = visible_source(destination, visible, p.width, p.height);
    if (IsRectEmpty(&source)) return;
    p.primary->Blt(&visible, p.offscreen, &source, DDBLT_WAIT, nullptr);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const bool windowed = presenter.windowed;
    switch (message) {
    case WM_PAINT:
        if (windowed) blit_to_window();
        break;
    case WM_CLOSE:
        // The window stays until the presenter closes.
        deliver(WINDOW_CLOSE, 0);
        return 0;
    case WM_ACTIVATEAPP:
        if (windowed) break;
        deliver(WINDOW_ACTIVATE, wparam ? 1u : 0u);
        return 0;
    case WM_SETCURSOR:
        if (windowed) break;
        SetCursor(nullptr);
        return 0;
    case WM_KEYDOWN:
        // Every key is consumed; those the show knows go on to it.
        if (const Key key = win32_key(uint32_t(wparam))) deliver(WINDOW_KEY_DOWN, key);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

bool create_surface(DWORD flags, DWORD caps, DWORD back_buffers, IDirectDrawSurface** out) {
    Win32Presenter& p = presenter;
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    desc.dwBackBufferCount = back_buffers;
    if (flags & DDSD_WIDTH) desc.dwWidth = DWORD(p.width);
    if (flags & DDSD_HEIGHT) desc.dwHeight = DWORD(p.height);
    return SUCCEEDED(p.direct_draw->CreateSurface(&desc, out, nullptr));
}

// The client area is width x height; the outer size is taken for a sizing
// frame although the window gets none, as the show always did.
bool open_windowed(const char* title) {
    Win32Presenter& p = presenter;
    RECT outer = {0, 0, p.width, p.height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    const int outer_width = outer.right - outer.left;
    const int outer_height = outer.bottom - outer.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer_width) >> 1;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) >> 1;
    p.window = CreateWindowExA(0, title, title, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                               outer_width, outer_height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(p.window, SW_SHOWNORMAL);
    if (FAILED(p.direct_draw->SetCooperativeLevel(p.window, DDSCL_NORMAL))) return false;
    if (!create_surface(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY, 0, &p.primary))
        return false;
    if (!create_surface(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN, 0,
                        &p.offscreen))
        return false;
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof desc);
    desc.dwSize = sizeof desc;
    if (FAILED(p.primary->GetSurfaceDesc(&desc))) return false;
    p.screen = RECT{0, 0, LONG(desc.dwWidth), LONG(desc.dwHeight)};
    if (FAILED(p.direct_draw->CreateClipper(0, &p.clipper, nullptr))) return false;
    if (FAILED(p.clipper->SetHWnd(0, p.window))) return false;
    if (FAILED(p.primary->SetClipper(p.clipper))) return false;
    p.target = p.offscreen;
    return true;
}

// Depth 32, else 24, else 16 at the requested size; two back buffers, else
// one. The flip-less primary of the last resort has no back buffer, so the
// open then fails at GetAttachedSurface.
bool open_full_screen(const char* title) {
    Win32Presenter& p = presenter;
    p.window = CreateWindowExA(0, title, title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
    if (FAILED(p.direct_draw->SetCooperativeLevel(p.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
        return false;
    const DWORD depths[] = {32, 24, 16};
    bool mode_set = false;
    for (DWORD depth : depths)
        if (!mode_set && SUCCEEDED(p.direct_draw->SetDisplayMode(DWORD(p.width), DWORD(p.height),
                                                                 depth)))
            mode_set = true;
    if (!mode_set) return false;
    const DWORD chain = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                        DDSCAPS_VIDEOMEMORY;
    if (!create_surface(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, chain, 2, &p.primary) &&
        !create_surface(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, chain, 1, &p.primary) &&
        !create_surface(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY, 0, &p.primary))
        return false;
    DDSCAPS back = {DDSCAPS_BACKBUFFER};
    return SUCCEEDED(p.primary->GetAttachedSurface(&back, &p.target));
}

}  // namespace

// A failed open leaves what it made in place: the program ends right away.
bool win32_surface_open(const char* title, int32_t width, int32_t height, bool windowed,
                        SurfaceFormat* format) {
    Win32Presenter& p = presenter;
    p = Win32Presenter();
    p.width = width;
    p.height = height;
    p.windowed = windowed;

    p.library = LoadLibraryA("ddraw.dll");
    if (!p.library) return false;
    auto create = reinterpret_cast<DirectDrawCreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(p.library, "DirectDrawCreate")));
    if (!create || FAILED(create(nullptr, &p.direct_draw, nullptr))) return false;

    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = window_procedure;
    window_class.lpszClassName = title;
    if (windowed) {
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    RegisterClassA(&window_class);
    if (!(windowed ? open_windowed(title) : open_full_screen(title))) return false;

    DDPIXELFORMAT pixels;
    ZeroMemory(&pixels, sizeof pixels);
    pixels.dwSize = sizeof pixels;
    if (FAILED(p.primary->GetPixelFormat(&pixels)) || !(pixels.dwFlags & DDPF_RGB)) return false;
    *format = SurfaceFormat{pixels.dwRGBBitCount, pixels.dwRBitMask, pixels.dwGBitMask,
                            pixels.dwBBitMask};
    return true;
}

void win32_surface_pump(WindowEventSink sink, void* user) {
    Win32Presenter& p = presenter;
    for (uint32_t i = 0; i < p.pending_count; ++i)
        sink(p.pending[i].event, p.pending[i].param, user);
    p.pending_count = 0;
    p.sink = sink;
    p.sink_user = user;
    MSG message;
    while (PeekMessageA(&message, p.window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    p.sink = nullptr;
    p.sink_user = nullptr;
}

// Lost surfaces come back every frame before the lock; the results do not
// matter, a surface that stays lost fails the lock and the frame is dropped.
bool win32_surface_lock(SurfaceLock* lock) {
    Win32Presenter& p = presenter;
    p.primary->Restore();
    if (p.windowed) p.offscreen->Restore();
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof desc);
    desc.dwSize = sizeof desc;
    if (FAILED(p.target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return false;
    p.locked = desc.lpSurface;
    lock->memory = static_cast<uint8_t*>(desc.lpSurface);
    lock->pitch = int32_t(desc.lPitch);
    return true;
}

void win32_surface_unlock() { presenter.target->Unlock(presenter.locked); }

void win32_surface_show() {
    if (presenter.windowed)
        blit_to_window();
    else
        presenter.primary->Flip(nullptr, DDFLIP_WAIT);
}

// Full screen gives the display mode back before the window goes. Windowed
// releases the same objects, the clipper with them, so that the music's
// shut-down does not run behind a frozen window.
void win32_surface_close() {
    Win32Presenter& p = presenter;
    if (p.offscreen) p.offscreen->Release();
    p.offscreen = nullptr;
    if (p.clipper) p.clipper->Release();
    p.clipper = nullptr;
    if (p.primary) p.primary->Release();   // the back buffers go with it
    p.primary = nullptr;
    p.target = nullptr;
    if (p.direct_draw) {
        if (!p.windowed) p.direct_draw->RestoreDisplayMode();
        p.direct_draw->SetCooperativeLevel(p.window, DDSCL_NORMAL);
        p.direct_draw->Release();
        p.direct_draw = nullptr;
    }
    if (p.window) DestroyWindow(p.window);
    p.window = nullptr;
    if (p.library) FreeLibrary(p.library);
    p.library = nullptr;
}
