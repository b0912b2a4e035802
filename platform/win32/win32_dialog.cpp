// The setup dialog: resource 104, modeless, centred and topmost, driven by a
// message loop of its own. The texts and the preselection come from the
// driver; the answer goes back as the combo box's selection (-1 for none) and
// the check box.
//
// The loop does not pass messages through the dialog manager, so a key goes
// to the focused control and never reaches the dialog procedure. Escape is
// what ends the program, so the loop hands an Escape key-down meant for the
// dialog or any of its controls to the dialog procedure itself.
#include <windows.h>

#include "platform/win32/win32_internal.h"

namespace {

constexpr int SETUP_DIALOG = 104;
constexpr int MODE_LIST = 1000;
constexpr int WINDOWED_BOX = 1002;

// One dialog at a time; the procedure gets no parameter, so the run it serves
// is process-wide.
struct DialogRun {
    const char* const* texts;
    uint32_t count;
    int32_t preselected;
    bool done;   // the loop may end
    DialogResult result;
    int32_t chosen;
    bool windowed;
};
DialogRun run;

void finish(DialogResult result) {
    run.result = result;
    run.done = true;
}

// Combo-box item i is mode text i: an unsorted drop-down list keeps the order
// in which items are added.
INT_PTR CALLBACK setup_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, WINDOWED_BOX, BST_UNCHECKED);
        for (uint32_t i = 0; i < run.count; ++i)
            SendDlgItemMessageA(dialog, MODE_LIST, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(run.texts[i]));
        SendDlgItemMessageA(dialog, MODE_LIST, CB_SETCURSEL, WPARAM(run.preselected), 0);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            run.chosen = int32_t(SendDlgItemMessageA(dialog, MODE_LIST, CB_GETCURSEL, 0, 0));
            run.windowed = IsDlgButtonChecked(dialog, WINDOWED_BOX) != 0;
            finish(DIALOG_DEMO);
            return 1;
        case IDCANCEL:
            finish(DIALOG_DIE);
            return 1;
        default:
            return 0;
        }
    case WM_KEYDOWN:
        if ((wparam & 0xFF) == VK_ESCAPE) {
            finish(DIALOG_DIE);
            return 1;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(dialog, message, wparam, lparam);
}

bool is_escape_for(HWND dialog, const MSG& message) {
    return message.message == WM_KEYDOWN && (message.wParam & 0xFF) == VK_ESCAPE &&
           (message.hwnd == dialog || IsChild(dialog, message.hwnd));
}

// Centred on the desktop, the divisions truncating towards zero.
void centre_on_top(HWND dialog) {
    RECT desktop, own;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(dialog, &own);
    const int x = desktop.left + ((desktop.right - desktop.left) - (own.right - own.left)) / 2;
    const int y = desktop.top + ((desktop.bottom - desktop.top) - (own.bottom - own.top)) / 2;
    SetWindowPos(dialog, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE);
    ShowWindow(dialog, SW_SHOW);
}

}  // namespace

DialogResult win32_setup_dialog(const char* const* mode_texts, uint32_t count,
                                int32_t preselected, int32_t* chosen, bool* windowed,
                                bool*) {
    run = DialogRun{mode_texts, count, preselected, false, DIALOG_UNAVAILABLE, -1, false};
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(SETUP_DIALOG), nullptr,
                                     setup_dialog_proc, 0);
    if (!dialog) return DIALOG_UNAVAILABLE;
    centre_on_top(dialog);
    MSG message;
    while (!run.done) {
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (is_escape_for(dialog, message)) {
            setup_dialog_proc(dialog, message.message, message.wParam, message.lParam);
        } else {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    DestroyWindow(dialog);
    if (run.result == DIALOG_DEMO) {
        *chosen = run.chosen;
        *windowed = run.windowed;
    }
    return run.result;
}
