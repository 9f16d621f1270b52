#pragma once
// Memory for a whole sound's sample bytes.

#include <QByteArray>

namespace sonalet {

// An uninitialised buffer of `size` bytes. A large one is backed by huge pages
// where the system offers them: an hour of sound is some 80,000 ordinary pages,
// and filling it then costs one page fault each and every pass over it a walk
// of the page tables per 4 KiB, which on a virtual machine costs more than the
// copying and arithmetic themselves. Its pages are all made at once, as it is
// meant to be filled right away.
QByteArray newSampleBuffer(qsizetype size);

}  // namespace sonalet
