// Key numbering of the field's key events (see quilp_keys.h).
#include "controls/numeric_field/quilp_keys.h"

#include <array>

namespace quilp {
namespace {

// One Qt key and the virtual-key code it reports; keypad marks a row that applies only to a key
// sent with Qt::KeypadModifier, so one Qt key can carry two codes (Qt::Key_Minus is 109 from the
// keypad and 189 otherwise).
struct KeyRow {
    int qt_key;
    qint16 key_code;
    bool keypad;
};

// Canonical rows first: the reverse look-up takes the first row of a code. Letters and digits
// share their numbers with Qt and are handled outside the table.
constexpr std::array kKeys{
    KeyRow{Qt::Key_Backspace, 8, false},
    KeyRow{Qt::Key_Tab, 9, false},
    KeyRow{Qt::Key_Backtab, 9, false},
    KeyRow{Qt::Key_Clear, 12, false},
    KeyRow{Qt::Key_Return, 13, false},
    KeyRow{Qt::Key_Enter, 13, false},
    KeyRow{Qt::Key_Shift, 16, false},
    KeyRow{Qt::Key_Control, 17, false},
    KeyRow{Qt::Key_Alt, 18, false},
    KeyRow{Qt::Key_Pause, 19, false},
    KeyRow{Qt::Key_CapsLock, 20, false},
    KeyRow{Qt::Key_Escape, 27, false},
    KeyRow{Qt::Key_Space, 32, false},
    KeyRow{Qt::Key_PageUp, 33, false},
    KeyRow{Qt::Key_PageDown, 34, false},
    KeyRow{Qt::Key_End, 35, false},
    KeyRow{Qt::Key_Home, 36, false},
    KeyRow{Qt::Key_Left, 37, false},
    KeyRow{Qt::Key_Up, 38, false},
    KeyRow{Qt::Key_Right, 39, false},
    KeyRow{Qt::Key_Down, 40, false},
    KeyRow{Qt::Key_Print, 44, false},
    KeyRow{Qt::Key_Insert, 45, false},
    KeyRow{Qt::Key_Delete, 46, false},
    KeyRow{Qt::Key_Help, 47, false},
    KeyRow{Qt::Key_Meta, 91, false},
    KeyRow{Qt::Key_Menu, 93, false},
    KeyRow{Qt::Key_Asterisk, 106, true},
    KeyRow{Qt::Key_Plus, 107, true},
    KeyRow{Qt::Key_Minus, 109, true},
    KeyRow{Qt::Key_Period, 110, true},
    KeyRow{Qt::Key_Comma, 110, true},
    KeyRow{Qt::Key_Slash, 111, true},
    KeyRow{Qt::Key_NumLock, 144, false},
    KeyRow{Qt::Key_ScrollLock, 145, false},
    KeyRow{Qt::Key_Semicolon, 186, false},
    KeyRow{Qt::Key_Equal, 187, false},
    KeyRow{Qt::Key_Comma, 188, false},
    KeyRow{Qt::Key_Minus, 189, false},
    KeyRow{Qt::Key_Period, 190, false},
    KeyRow{Qt::Key_Slash, 191, false},
    KeyRow{Qt::Key_QuoteLeft, 192, false},
    KeyRow{Qt::Key_BracketLeft, 219, false},
    KeyRow{Qt::Key_Backslash, 220, false},
    KeyRow{Qt::Key_BracketRight, 221, false},
    KeyRow{Qt::Key_Apostrophe, 222, false},
    // Shifted symbols of a US keyboard report the code of their unshifted key.
    KeyRow{Qt::Key_Colon, 186, false},
    KeyRow{Qt::Key_Plus, 187, false},
    KeyRow{Qt::Key_Less, 188, false},
    KeyRow{Qt::Key_Underscore, 189, false},
    KeyRow{Qt::Key_Greater, 190, false},
    KeyRow{Qt::Key_Question, 191, false},
    KeyRow{Qt::Key_AsciiTilde, 192, false},
    KeyRow{Qt::Key_BraceLeft, 219, false},
    KeyRow{Qt::Key_Bar, 220, false},
    KeyRow{Qt::Key_BraceRight, 221, false},
    KeyRow{Qt::Key_QuoteDbl, 222, false},
    KeyRow{Qt::Key_Exclam, 49, false},
    KeyRow{Qt::Key_At, 50, false},
    KeyRow{Qt::Key_NumberSign, 51, false},
    KeyRow{Qt::Key_Dollar, 52, false},
    KeyRow{Qt::Key_Percent, 53, false},
    KeyRow{Qt::Key_AsciiCircum, 54, false},
    KeyRow{Qt::Key_Ampersand, 55, false},
    KeyRow{Qt::Key_Asterisk, 56, false},
    KeyRow{Qt::Key_ParenLeft, 57, false},
    KeyRow{Qt::Key_ParenRight, 48, false},
};

// Keypad digits count up from here: keypad 7 is 96 + 7 = 103, while the plain digits keep their Qt
// numbers 48 to 57.
constexpr qint16 kKeypadDigitBase = 96;   // keypad 0
constexpr qint16 kFunctionKeyBase = 112;  // F1
// F1 to F24 become 112 to 135 (F24 is 112 + 23); a higher function key finds no table row and gets
// 0.
constexpr int kFunctionKeys = 24;

}  // namespace

// Returns 0 for a key the numbering does not know, which filter_key_press hands on as a KeyDown
// code like any other.
qint16 key_code_of(int qt_key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) {
        return static_cast<qint16>(keypad ? kKeypadDigitBase + (qt_key - Qt::Key_0) : qt_key);
    }
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<qint16>(qt_key);
    if (qt_key >= Qt::Key_F1 && qt_key < Qt::Key_F1 + kFunctionKeys) {
        return static_cast<qint16>(kFunctionKeyBase + (qt_key - Qt::Key_F1));
    }
    // A keypad row wins for keypad keys; otherwise the first row of the key.
    const KeyRow* found = nullptr;
    for (const KeyRow& row : kKeys) {
        if (row.qt_key != qt_key) continue;
        if (row.keypad == keypad) return row.key_code;
        if (found == nullptr && !row.keypad) found = &row;
    }
    return found != nullptr ? found->key_code : 0;
}

// Inverse of key_code_of for the codes a KeyDown handler substitutes; 0 means no key, and the
// field then forwards nothing.
int qt_key_of(qint16 key_code)
{
    if (key_code >= 48 && key_code <= 57) return key_code;
    if (key_code >= 65 && key_code <= 90) return key_code;
    if (key_code >= kKeypadDigitBase && key_code < kKeypadDigitBase + 10) {
        return Qt::Key_0 + (key_code - kKeypadDigitBase);
    }
    if (key_code >= kFunctionKeyBase && key_code < kFunctionKeyBase + kFunctionKeys) {
        return Qt::Key_F1 + (key_code - kFunctionKeyBase);
    }
    // The first row of a code wins, so 13 gives Qt::Key_Return, 9 gives Qt::Key_Tab and 110 gives
    // Qt::Key_Period; the keypad flag is not recovered, and keypad digits above come back as plain
    // digit keys.
    for (const KeyRow& row : kKeys) {
        if (row.key_code == key_code) return row.qt_key;
    }
    return 0;
}

// Only Shift, Ctrl and Alt count; Meta and the keypad flag leave no bit.
qint16 shift_state_of(Qt::KeyboardModifiers modifiers)
{
    qint16 state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) state |= kShiftMask;
    if (modifiers.testFlag(Qt::ControlModifier)) state |= kCtrlMask;
    if (modifiers.testFlag(Qt::AltModifier)) state |= kAltMask;
    return state;
}

// Reverses shift_state_of for a substituted state, so Shift plus Ctrl comes back as both modifiers
// and any other bit is dropped.
Qt::KeyboardModifiers modifiers_of(qint16 shift_state)
{
    Qt::KeyboardModifiers modifiers;
    if (shift_state & kShiftMask) modifiers |= Qt::ShiftModifier;
    if (shift_state & kCtrlMask) modifiers |= Qt::ControlModifier;
    if (shift_state & kAltMask) modifiers |= Qt::AltModifier;
    return modifiers;
}

// The character code the key would type, or nothing when it types none and the text box handles it
// unfiltered.
std::optional<qint16> char_code_of(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    switch (qt_key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return std::nullopt;  // focus navigation, never a character of the field
        case Qt::Key_Backspace:
            // Ctrl+Backspace types 127, plain Backspace 8.
            return static_cast<qint16>(ctrl ? 127 : 8);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return static_cast<qint16>(13);
        case Qt::Key_Escape:
            return static_cast<qint16>(27);
        default:
            break;
    }
    // Qt numbers its non-character keys from Qt::Key_Escape upward, so any that reaches here types
    // nothing.
    if (qt_key >= Qt::Key_Escape) return std::nullopt;  // navigation, function and modifier keys
    // Ctrl with a letter gives its control code: Ctrl+C is 67 - 65 + 1 = 3; Ctrl with anything
    // else types nothing.
    if (ctrl && !alt) {
        if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
            return static_cast<qint16>(qt_key - Qt::Key_A + 1);
        }
        return std::nullopt;
    }
    // Ctrl together with Alt falls through and types the event's text, as a layout's AltGr
    // character does.
    if (alt && !ctrl) return std::nullopt;
    // A key with no text, such as a lone dead key, types nothing.
    if (text.isEmpty() || text.at(0).isNull()) return std::nullopt;
    return static_cast<qint16>(text.at(0).unicode());
}

}  // namespace quilp
