#pragma once
// Keyboard and mouse values as the system's event handlers receive them: VB key codes
// (the Windows virtual-key numbers), the character of KeyPress, the shift mask and the
// mouse-button mask.

#include <Qt>

class QKeyEvent;

namespace ui {

// VB's key code of a Qt key (vbKeyReturn 13, vbKeyEscape 27, vbKeyLeft 37, vbKeyA 65 ...);
// 0 for a key VB has no code for.
int vbKeyCode(int qtKey);
// The character KeyPress receives for a key press: Enter 13, Backspace 8, Esc 27, else the
// typed character; 0 when the key types none.
int vbKeyAscii(const QKeyEvent* e);
// vbShiftMask 1, vbCtrlMask 2, vbAltMask 4.
int vbShift(Qt::KeyboardModifiers modifiers);
// vbLeftButton 1, vbRightButton 2, vbMiddleButton 4.
int vbButton(Qt::MouseButtons buttons);

} // namespace ui
