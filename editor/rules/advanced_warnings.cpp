/*
 * Decides whether a pending edit may go ahead when the project holds advanced block properties,
 * asking the reader through MessageHost when the edit might affect them. advanced_check_reason
 * turns the pending change bits into a reason code. check_advanced_properties_change then looks
 * for rows that this reason touches, shows the matching text from advanced_warning_text, and
 * returns the answer as an outcome. Reasons 1 and 2 look at every mark and override of a row;
 * reasons 3 and up look only at the override column of each kind they name.
 */
#include "editor/rules/advanced_warnings.h"

namespace tavo {

namespace {

const std::string kTitle = "TAVO";

bool any_mark_or_override(const AdvancedBlockRow& row)
{
    for (const bool marked : row.constraint_marked) {
        if (marked) return true;
    }
    for (const bool overridden : row.overridden) {
        if (overridden) return true;
    }
    return false;
}

}  // namespace

std::string advanced_warning_text(int reason)
{
    // Lines are separated by a bare CR.
    const std::string cr(1, '\r');
    if (reason == 1) {
        return "You have advanced properties in this file." + cr +
               "Changing this value is a global change," + cr +
               "and will reset the advanced properties to null." + cr +
               "Do you still want to change this value?";
    }
    std::string second;
    switch (reason) {
        case 2: second = "and you have changed values which may affect these advanced properties."; break;
        case 3:
            second = "and you have changed values which may alter the advanced block-weight "
                     "properties.";
            break;
        case 4:
            second = "and you have changed values which may alter the vertical pressure properties.";
            break;
        case 5:
            second =
                "and you have changed values which may alter the horizontal pressure properties.";
            break;
        // Any other reason, 0 included, has no text.
        default: return {};
    }
    return "You have advanced properties in this file," + cr + second + cr +
           "If you click OK to continue, you are advised to check the advanced properties," + cr +
           "or click cancel to reset changed values.";
}

AdvancedCheckOutcome check_advanced_properties_change(int reason,
                                                      const std::vector<AdvancedBlockRow>& rows,
                                                      MessageHost& messages)
{
    if (reason == 1 || reason == 2) {
        for (const AdvancedBlockRow& row : rows) {
            if (!any_mark_or_override(row)) continue;
            const MessageAnswer answer = messages.show_message(
                advanced_warning_text(reason), MessageIcon::exclamation,
                reason == 1 ? MessageButtons::yes_no : MessageButtons::ok_cancel, kTitle);
            // Only the first row with any mark or override prompts. A No to reason 1's Yes/No
            // refuses, a Cancel to reason 2's OK/Cancel cancels, and any other answer goes ahead.
            if (answer == MessageAnswer::no) return AdvancedCheckOutcome::refused;
            if (answer == MessageAnswer::cancel) return AdvancedCheckOutcome::cancelled;
            return AdvancedCheckOutcome::go_ahead;
        }
        return AdvancedCheckOutcome::go_ahead;
    }
    // Block weights, vertical and horizontal pressure, in that order; the first hit decides.
    struct Kind {
        int bit;
        std::size_t column;
        int warning;
    };
    for (const Kind kind : {Kind{4, 0, 3}, Kind{8, 1, 4}, Kind{16, 2, 5}}) {
        // Reason 3 tests every kind. A reason of 4 or more tests only the kinds whose bit it has;
        // for example, 12 tests block weights and vertical pressure but not horizontal.
        if (reason != 3 && (reason < 4 || (reason & kind.bit) == 0)) continue;
        for (const AdvancedBlockRow& row : rows) {
            if (!row.overridden[kind.column]) continue;
            const MessageAnswer answer =
                messages.show_message(advanced_warning_text(kind.warning), MessageIcon::exclamation,
                                      MessageButtons::ok_cancel, kTitle);
            // This loop never returns refused; one prompt decides for all kinds.
            return answer == MessageAnswer::cancel ? AdvancedCheckOutcome::cancelled
                                                   : AdvancedCheckOutcome::go_ahead;
        }
    }
    return AdvancedCheckOutcome::go_ahead;
}

int advanced_check_reason(std::int16_t pending_change_kind)
{
    // Pending kind 1 maps to reason 2 and 3 maps to 3. Anything above 3 passes through unchanged,
    // while 0 or 2 give 0, which asks nothing.
    if (pending_change_kind == 1) return 2;
    if (pending_change_kind == 3) return 3;
    if (pending_change_kind > 3) return pending_change_kind;
    return 0;
}

}  // namespace tavo
