/*
 * Fills the format in one left-to-right pass and never rescans the argument, so percent signs in
 * it survive: "%s, %s" with "5%%" gives "5%%, %s".
 */
#include "platform/core/FormatText.h"

WString FormatWithString(const WString& format, const WString& argument) {
    WString result;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size()) {
            if (format[i + 1] == L'%') {
                result += L'%';
                ++i;
                continue;
            }
            if (format[i + 1] == L's' && !used) {
                result += argument;
                used = true;
                ++i;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}
