// velmor-sim: drives the simulated recorder of the service running in a folder.
//   velmor-sim --dir DIR VERB ARGS...     (velmor-sim --help lists the verbs)

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <cstdio>

#include "control/control_protocol.h"
#include "control/sim_command.h"
#include "files/file_size_signal.h"
#include "sim/pcm_wav.h"

namespace {

// The same time-out applies to connecting and to each wait for more of the reply.
constexpr int kWaitMs = 10000;

// Text is written in the local 8-bit encoding, followed by a newline.
void out(FILE* f, const QString& text) {
    std::fprintf(f, "%s\n", text.toLocal8Bit().constData());
}

// The code is returned so that main can return it directly. 1 marks a failure the service
// reported, and 2 marks a usage, connection or reply problem.
int fail(const QString& text, int code = 1) {
    out(stderr, QStringLiteral("velmor-sim: ") + text);
    return code;
}

}  // namespace

int main(int argc, char* argv[]) {
    files::ignoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString dir;
    // Only the first --dir is taken out of the arguments. A --help after it is not checked here
    // and goes to the service as a verb argument.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            out(stdout, sim::commandUsage());
            return 0;
        }
        if (args[i] == QLatin1String("--dir") && i + 1 < args.size()) {
            dir = args[i + 1];
            args.remove(i, 2);
            break;
        }
        if (args[i].startsWith(QLatin1String("--dir="))) {
            // mid(6) skips "--dir=", so "--dir=/srv/a" gives "/srv/a".
            dir = args[i].mid(6);
            args.remove(i);
            break;
        }
    }
    if (dir.isEmpty() || args.isEmpty()) {
        out(stderr, sim::commandUsage());
        return 2;
    }

    // The service never opens a path given to the tool: the tool reads the sound
    // itself and sends its samples.
    if (args[0] == QLatin1String("record-source") && args.size() == 3) {
        QFile f(args[2]);
        if (!f.open(QIODevice::ReadOnly)) {
            return fail(QStringLiteral("cannot read %1: %2").arg(args[2], f.errorString()));
        }
        QByteArray samples;
        QString error;
        // An oversized file is rejected before it is read. The error then stays empty, which is
        // why the message reads "too large".
        if (f.size() > 4 * sim::kMaxRecordSource ||
            !sim::recordSamplesFromWav(f.readAll(), samples, error)) {
            return fail(QStringLiteral("%1: %2").arg(
                args[2], error.isEmpty() ? QStringLiteral("too large") : error));
        }
        // The file path is replaced by the samples as base64 text, so the request itself carries
        // the sound.
        args[2] = QString::fromLatin1(samples.toBase64());
    }

    QLocalSocket socket;
    socket.connectToServer(sim::control::socketPath(dir));
    if (!socket.waitForConnected(kWaitMs)) {
        return fail(sim::control::connectFailureText(dir, socket.error(), socket.errorString()), 2);
    }
    socket.write(sim::control::encodeRequest(args));
    QByteArray reply;
    // The reply may arrive in pieces, so reading goes on until a newline shows up. Each wait has
    // its own time-out.
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(kWaitMs)) {
            return fail(QStringLiteral("the service did not answer: ") + socket.errorString(), 2);
        }
        reply += socket.readAll();
    }
    sim::SimResult result;
    // Only the text before the first newline is decoded, and anything after it is ignored.
    if (!sim::control::decodeReply(reply.left(reply.indexOf('\n')), result)) {
        return fail(QStringLiteral("malformed answer from the service"), 2);
    }
    if (!result.ok) {
        return fail(result.text);
    }
    if (!result.text.isEmpty()) {
        out(stdout, result.text);
    }
    return 0;
}
