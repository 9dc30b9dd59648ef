// Number rules of the numeric field, as pure functions of a text and a locale: the decimal
// separator, parsing, the partial entries, the numeric test, the text form of a value, the key
// filter and the verdict of the change check. The widget passes QLocale(); tests pass any.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include "controls/numeric_field/quilp_export.h"

namespace quilp {

// What the BadValue event reports.
enum BadThing : qint16 { OutOfRange = 1, NotNumeric = 2 };

// Character codes the key filter lets through unconditionally.
inline constexpr qint16 kBackspaceCode = 8;
inline constexpr qint16 kEnterCode = 13;

// The locale's decimal separator: the third character of 88.8 formatted by the locale
// ("." when the locale's text is too short to have one).
QUILP_EXPORT QChar get_decimal_separator(const QLocale& locale);

// Text to number. The first occurrence of the locale's separator stands for the decimal point;
// then the leading number is read: blanks, optional sign, digits, "." as the only decimal point,
// optional exponent, stopping at the first character that cannot continue it. An empty text or
// one without a leading number gives 0; a number too large for a double gives +-infinity, one
// too small gives 0. Out: *separator_position, the 1-based position of the separator, 0 when
// absent (may be null).
QUILP_EXPORT double parse_value(const QString& text, const QLocale& locale,
                                int* separator_position = nullptr);

// The four texts a user passes through while starting a number: "", "-", the separator alone
// and "-" followed by the separator. They are neither numeric nor refused.
QUILP_EXPORT bool is_partial_entry(const QString& text, QChar separator);

// Locale-aware number test of the whole text: optional surrounding blanks, optional "+" or "-",
// digits with the locale's digit-group separator between digits of the whole part, at most one
// decimal separator, at least one digit, optional exponent ("e" or "E", optional sign,
// digits), and a value a double can hold. "5." and ".5" are numeric; "inf" and "nan" are not.
QUILP_EXPORT bool is_numeric_text(const QString& text, const QLocale& locale);

// The text form of a value: up to 15 significant digits, the locale's decimal separator, no digit
// grouping, ASCII digits, exponent form ("1e+20") for very large or small magnitudes; -0 is "0".
// The value must be finite; magnitudes within 15 digits of the largest double are shown as
// 1.79769313486231e+308, so that every text form reads back as a finite number.
QUILP_EXPORT QString number_text_form(double value, const QLocale& locale);

// The key filter. key_ascii is the typed character code; text and caret (the selection start,
// 0-based) describe the text box before the key. Returns key_ascii when the character passes,
// 0 when it is refused: backspace and Enter pass, digits pass, "-" only at caret 0 into a text
// without "-", the separator only into a text without one; everything else is refused.
QUILP_EXPORT qint16 filter_key(qint16 key_ascii, const QString& text, int caret, QChar separator);

// What a refused character is told: what may be typed, with the locale's separator.
QUILP_EXPORT QString refused_key_text(QChar separator);

// What the change check corrects a text to.
enum class Rewrite { none, last_value };

struct CheckVerdict {
    qint16 bad = 0;  // 0, or the BadThing to report
    Rewrite rewrite = Rewrite::none;
};

// The verdict of the change check on a text: a text that is neither numeric nor a partial entry
// is NotNumeric and returns to the last accepted value; a numeric text whose parse lies below
// the minimum or above the maximum is OutOfRange and stays as typed (the host refuses it when
// the user leaves the field); otherwise nothing.
QUILP_EXPORT CheckVerdict check_text(const QString& text, double minimum, double maximum,
                                     const QLocale& locale);

}  // namespace quilp
