/*
 * Turns one velmor-sim command, already split into words, into a call on a SimulatedRecorder and
 * returns its SimResult. runCommand picks the verb from the first word and checks the word count
 * for that verb; ring and device options get their own parsers. Any verb whose words do not fit
 * ends in the same usage error. The played verb is the only one that touches the disk: it writes a
 * WAV file under the service folder.
 */
#include "control/sim_command.h"

#include <QDir>

#include "files/whole_file.h"
#include "sim/pcm_wav.h"
#include "sim/sim_core.h"

namespace sim {

namespace {

// Every usage error ends with the same pointer to the tool's help, so callers only pass the part
// that names the problem.
SimResult usageError(const QString& what) {
    return SimResult::error(what + QStringLiteral("; try: velmor-sim --help"));
}

// QString::toInt leaves 0 in `out` on failure, so callers must check the returned flag rather than
// the value.
bool toInt(const QString& text, int& out) {
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

// a[0] is the verb and a[1] the channel, so options start at index 2. An option given last without
// its value falls to the unknown-option branch: {"ring","CH1","--rings"} reports unknown ring
// option "--rings".
SimResult ringCommand(SimulatedRecorder& rec, const QStringList& a) {
    if (a.size() < 2) {
        return usageError(QStringLiteral("ring CH [--caller NUMBER] [--rings N]"));
    }
    QString caller;
    int rings = 0;
    for (qsizetype i = 2; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--caller") && i + 1 < a.size()) {
            caller = a[++i];
        } else if (a[i] == QLatin1String("--rings") && i + 1 < a.size()) {
            // A non-numeric or negative count is refused before the recorder is touched; the
            // default of 0 is passed on as it is.
            if (!toInt(a[++i], rings) || rings < 0) {
                return usageError(QStringLiteral("--rings takes a count"));
            }
        } else {
            return usageError(QStringLiteral("unknown ring option \"%1\"").arg(a[i]));
        }
    }
    return rec.ring(a[1], caller, rings);
}

// Each subcommand is matched together with its exact word count. A right name with the wrong count
// falls through to the one combined usage message at the end, as do unknown subcommands.
SimResult deviceCommand(SimulatedRecorder& rec, const QStringList& a) {
    const QString sub = a.value(1);
    int n = 0;
    if (sub == QLatin1String("add") && a.size() >= 3 && a.size() <= 5) {
        // Defaults used when `add` omits them: 4 channels, and flags holding only kDeviceInUse.
        int channels = 4;
        int flags = velmor::kDeviceInUse;
        if ((a.size() > 3 && !toInt(a[3], channels)) || (a.size() > 4 && !toInt(a[4], flags))) {
            return usageError(QStringLiteral("device add NAME [CHANNELS [FLAGS]]"));
        }
        return rec.addDevice(a[2], channels, flags);
    }
    if (sub == QLatin1String("remove") && a.size() == 3) {
        return rec.removeDevice(a[2]);
    }
    if (sub == QLatin1String("rename") && a.size() == 4) {
        return rec.renameDevice(a[2], a[3]);
    }
    if (sub == QLatin1String("rename-channel") && a.size() == 4) {
        return rec.renameChannel(a[2], a[3]);
    }
    // A non-numeric FLAGS value makes this test fail, so `flags` then also ends in the combined
    // usage message.
    if (sub == QLatin1String("flags") && a.size() == 4 && toInt(a[3], n)) {
        return rec.setDeviceFlags(a[2], n);
    }
    return usageError(
        QStringLiteral("device add NAME [CHANNELS [FLAGS]] | remove NAME | rename NAME NEWNAME | "
                       "rename-channel CH NAME | flags NAME FLAGS"));
}

// played fills `samples` with what the channel played, or returns false for an unknown hard name.
// The WAV file is written only after that check, so an unknown channel leaves the disk untouched.
SimResult playedCommand(SimulatedRecorder& rec, const QString& ch, const QString& serviceDir) {
    QByteArray samples;
    if (!rec.played(ch, samples)) {
        return SimResult::error(QStringLiteral("no channel with hard name \"%1\"").arg(ch));
    }
    const QString path = playedPath(serviceDir, ch);
    // The velmor-sim folder may not exist yet. A failed mkpath is not reported here; the write
    // below then fails and carries the reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const auto written = wholefile::write(path, playedWav(samples)); !written) {
        return SimResult::error(QStringLiteral("cannot write %1: %2").arg(path, written.error));
    }
    // On success the reply text is the written file's path.
    return SimResult::done(path);
}

}  // namespace

QString commandUsage() {
    return QStringLiteral(
        "velmor-sim --dir DIR VERB ...   drives the simulated recorder of the service in DIR\n"
        "  status                                   devices and channels\n"
        "  ring CH [--caller NUMBER] [--rings N]    a caller rings (gives up after N rings)\n"
        "  keys CH DIGITS                           the caller presses keys 0-9 * # A-D\n"
        "  hangup CH                                the caller hangs up\n"
        "  handset CH up|down                       a telephone on the line\n"
        "  line CH on|off                           the telephone line plugged in or out\n"
        "  dial-answer PATTERN answer|busy|noanswer how dialled numbers starting with\n"
        "                                           PATTERN respond (* for every number)\n"
        "  record-source CH FILE.wav                what the caller says when recorded\n"
        "                                           (PCM mono 11025 Hz, 8 or 16 bits)\n"
        "  device add NAME [CHANNELS [FLAGS]]       a new device (flags 2: in use)\n"
        "  device remove NAME | rename NAME NEWNAME | flags NAME FLAGS\n"
        "  device rename-channel CH DISPLAYNAME\n"
        "  journal CH                               the recorder calls the channel received\n"
        "  played CH                                a WAV file of what the channel played\n"
        "CH is a channel's hard name, as status shows it.");
}

// Any character other than ASCII letters, digits, "-" and "_" becomes "_", so a hard name cannot
// leave the folder. For example "../x y" gives "___x_y": the two dots and the slash become three
// underscores, and so does the space.
QString playedPath(const QString& serviceDir, const QString& hardName) {
    QString safe;
    for (QChar c : hardName) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          c == QLatin1Char('-') || c == QLatin1Char('_');
        safe += keep ? c : QLatin1Char('_');
    }
    return QDir(playedFolder(serviceDir)).filePath(QStringLiteral("played-%1.wav").arg(safe));
}

QString playedFolder(const QString& serviceDir) {
    // absoluteFilePath makes the folder, and so every played path, absolute even when serviceDir
    // is relative.
    return QDir(serviceDir).absoluteFilePath(QStringLiteral("velmor-sim"));
}

// Verbs are tried in order. ring and device go to their parsers whatever their word count; every
// other verb needs its exact count or it falls to the final error, which quotes the whole command.
SimResult runCommand(SimulatedRecorder& rec, const QStringList& a, const QString& serviceDir) {
    const QString verb = a.value(0);
    if (verb == QLatin1String("status") && a.size() == 1) {
        return SimResult::done(rec.status().join(QLatin1Char('\n')));
    }
    if (verb == QLatin1String("ring")) {
        return ringCommand(rec, a);
    }
    if (verb == QLatin1String("keys") && a.size() == 3) {
        // Keys are upper-cased, so "12a" reaches the recorder as "12A".
        return rec.keys(a[1], a[2].toUpper());
    }
    if (verb == QLatin1String("hangup") && a.size() == 2) {
        return rec.hangup(a[1]);
    }
    if (verb == QLatin1String("handset") && a.size() == 3 &&
        (a[2] == QLatin1String("up") || a[2] == QLatin1String("down"))) {
        return rec.handset(a[1], a[2] == QLatin1String("up"));
    }
    if (verb == QLatin1String("line") && a.size() == 3 &&
        (a[2] == QLatin1String("on") || a[2] == QLatin1String("off"))) {
        return rec.line(a[1], a[2] == QLatin1String("on"));
    }
    // Only answer, busy or noanswer are taken. Any other response skips these branches and ends in
    // the generic error.
    if (verb == QLatin1String("dial-answer") && a.size() == 3) {
        if (a[2] == QLatin1String("answer")) {
            return rec.dialAnswer(a[1], DialResponse::Answer);
        }
        if (a[2] == QLatin1String("busy")) {
            return rec.dialAnswer(a[1], DialResponse::Busy);
        }
        if (a[2] == QLatin1String("noanswer")) {
            return rec.dialAnswer(a[1], DialResponse::NoAnswer);
        }
    }
    if (verb == QLatin1String("record-source") && a.size() == 3) {
        // The argument is base64 of 16-bit samples. The size limit is checked on the decoded
        // bytes, before the recorder sees them.
        const QByteArray samples = QByteArray::fromBase64(a[2].toLatin1());
        if (samples.size() > kMaxRecordSource) {
            return SimResult::error(QStringLiteral("the sound is too long"));
        }
        return rec.recordSource(a[1], samples);
    }
    if (verb == QLatin1String("device")) {
        return deviceCommand(rec, a);
    }
    if (verb == QLatin1String("journal") && a.size() == 2) {
        QStringList lines;
        // journal returns false only when no channel has this hard name.
        if (!rec.journal(a[1], lines)) {
            return SimResult::error(QStringLiteral("no channel with hard name \"%1\"").arg(a[1]));
        }
        return SimResult::done(lines.join(QLatin1Char('\n')));
    }
    if (verb == QLatin1String("played") && a.size() == 2) {
        return playedCommand(rec, a[1], serviceDir);
    }
    // An empty argument list gets its own message instead of the quoted empty command.
    if (verb.isEmpty()) {
        return usageError(QStringLiteral("no verb given"));
    }
    return usageError(QStringLiteral("unknown verb or wrong arguments: %1").arg(a.join(' ')));
}

}  // namespace sim
