/*
 * Keeps calling write on the rest of the bytes until all are taken or a call writes nothing or
 * fails, and returns the total written.
 */
#include "files/write_all.h"

namespace files {

qint64 writeAll(QFileDevice& file, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += n;
    }
    return done;
}

}  // namespace files
