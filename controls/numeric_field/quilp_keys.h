// Key numbering of the field's KeyDown and KeyPress events. Hosts test the codes their handlers
// were written against: virtual-key codes in KeyDown (38 up arrow, 40 down arrow, 65 "A"), a
// shift state of 1 Shift + 2 Ctrl + 4 Alt, and character codes in KeyPress (8 backspace,
// 13 Enter, 27 Escape, 1 to 26 for Ctrl with a letter).
#pragma once

#include <QString>
#include <Qt>
#include <QtGlobal>
#include <optional>

#include "controls/numeric_field/quilp_export.h"

namespace quilp {

inline constexpr qint16 kShiftMask = 1;
inline constexpr qint16 kCtrlMask = 2;
inline constexpr qint16 kAltMask = 4;

// The virtual-key code of a Qt key (keypad keys by the keypad modifier); 0 when it has none.
QUILP_EXPORT qint16 key_code_of(int qt_key, Qt::KeyboardModifiers modifiers);

// The Qt key of a virtual-key code (its unshifted, non-keypad key); 0 when it has none.
QUILP_EXPORT int qt_key_of(qint16 key_code);

QUILP_EXPORT qint16 shift_state_of(Qt::KeyboardModifiers modifiers);
QUILP_EXPORT Qt::KeyboardModifiers modifiers_of(qint16 shift_state);

// The character code a key press types, or nothing for keys that type no character (arrows,
// Home, Delete, function keys, Tab, Alt combinations, Ctrl with a non-letter). Backspace is 8
// (127 with Ctrl), Enter 13, Escape 27, Ctrl with a letter 1 to 26; other keys give the first
// character of their text.
QUILP_EXPORT std::optional<qint16> char_code_of(int qt_key, Qt::KeyboardModifiers modifiers,
                                                const QString& text);

}  // namespace quilp
