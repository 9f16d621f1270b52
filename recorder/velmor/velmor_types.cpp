/*
 * Formats a result as upper-case hex of its 32-bit distance from kFailureBase, at least four
 * digits.
 */
#include "velmor/velmor_types.h"

namespace velmor {

QString resultHex(int32_t result) {
    const uint32_t shown = static_cast<uint32_t>(result) - kFailureBase;
    return QStringLiteral("%1").arg(shown, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace velmor
