/*
 * Finds files in the service's folders that a crash or an older database left behind, and decides
 * what becomes of them. Names from the AudioFiles and voicemail rows are read into NamedFiles,
 * trimmed and case-folded, either from the running database or read-only from a local tables file.
 * The leftover classifiers test a file name against those sets, and sweepFolder removes or sets
 * aside each file as it is classified. clearInterruptedWrites hands each folder the service writes
 * in to the file layer's leftover clearing, with a keeper that mends and keeps cut-off voice
 * messages, and merges the results under names relative to the service folder.
 */
#include "host/orphan_sweep.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "channel/channel_audio.h"
#include "config/service_config.h"
#include "control/sim_command.h"
#include "db/my_query.h"
#include "files/system_calls.h"
#include "requests/programs/prompt_files.h"
#include "wave/wave_header.h"

namespace orphans {

namespace {

// Both statements are read by column 0 alone, so each must select just the one name column.
const QString kPromptsStatement = QStringLiteral("select NameInServer from AudioFiles");
const QString kVoiceMailStatement = QStringLiteral("select filename from voicemail");

// The query is reset first so that the statement runs alone; when Open() fails, nothing is added
// to `out`.
bool readColumn(TMyQuery& q, const QString& statement, QSet<QString>& out) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(statement);
    if (!q.Open()) {
        return false;
    }
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        // Names are stored trimmed and case-folded: a row holding 'V.wav ' becomes 'v.wav'.
        out.insert(ds.FieldByName(ds.FieldName(0)).AsString().trimmed().toCaseFolded());
    }
    q.Close();
    return true;
}

// The QSqlQuery is made on `db` and ends with this call, so it is gone before the caller removes
// the connection.
bool readColumn(QSqlDatabase& db, const QString& statement, QSet<QString>& out) {
    QSqlQuery q(db);
    if (!q.exec(statement)) {
        return false;
    }
    while (q.next()) {
        out.insert(q.value(0).toString().trimmed().toCaseFolded());
    }
    return true;
}

}  // namespace

void NamedFiles::add(const NamedFiles& other) {
    prompts.unite(other.prompts);
    voiceMail.unite(other.voiceMail);
}

// The prompts are read first; when their statement fails, the voice-mail statement is not run, and
// any names already read stay in `out`.
bool readNamedFiles(TMyQuery& q, NamedFiles& out) {
    return readColumn(q, kPromptsStatement, out.prompts) &&
           readColumn(q, kVoiceMailStatement, out.voiceMail);
}

bool readNamedFilesFromLocalTables(const QString& path, NamedFiles& out) {
    // No file means no rows that could own files, so the call succeeds with nothing added.
    if (!QFileInfo(path).isFile()) {
        return true;
    }
    // The atomic counter gives each call a distinct connection name, so calls made at once never
    // share or replace one another's Qt connection.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("OrphanSweep#") + QString::number(++counter);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Opened read-only, so reading the names never changes the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A file that is no database fails at open or at the first statement, and the call then
        // returns false.
        ok = db.open() && readColumn(db, kPromptsStatement, out.prompts) &&
             readColumn(db, kVoiceMailStatement, out.voiceMail);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

SweepResult sweepFolder(const QString& folder, const QString& asideFolder,
                        const std::function<Leftover(const QString&)>& classify) {
    SweepResult result;
    const QDir dir(folder);
    // Hidden files are included, links and folders are left out, and names come in name order, so
    // each result list is sorted.
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    bool asideMade = false;
    for (const QString& name : names) {
        switch (classify(name)) {
            case Leftover::None:
                break;
            case Leftover::Unfinished:
                (QFile::remove(dir.filePath(name)) ? result.removed : result.notRemoved) << name;
                break;
            case Leftover::Unnamed: {
                // The aside folder is made when the first unnamed file comes; if making it fails,
                // the next unnamed file tries again, and each file that cannot be moved goes to
                // notMoved.
                asideMade = asideMade || QDir().mkpath(asideFolder);
                // A rename inside the service folder; QFile never replaces a file there.
                const bool moved = asideMade && QFile::rename(dir.filePath(name),
                                                              QDir(asideFolder).filePath(name));
                (moved ? result.setAside : result.notMoved) << name;
                break;
            }
        }
    }
    return result;
}

namespace {

// Gives the voice message in the open file `fd` a header that says the length it has, its
// samples cut to whole blocks; false when it holds no header of a message or no sound.
bool mendCutMessage(int fd) {
    // A file no longer than a header holds no sound and is left as it is.
    struct stat st {};
    QByteArray bytes(wave::kHeaderSize, Qt::Uninitialized);
    if (::fstat(fd, &st) != 0 || st.st_size <= wave::kHeaderSize ||
        ::pread(fd, bytes.data(), size_t(bytes.size()), 0) != bytes.size()) {
        return false;
    }
    TWaveHeader header = TWaveHeader::fromBytes(bytes.constData());
    // An nBlockAlign of 0 counts as 1, so the division below never divides by zero.
    const qint64 block = std::max<qint64>(header.Format.nBlockAlign, 1);
    // Example: with nBlockAlign 2 and 16001 bytes after the header, samples is 16000, which drops
    // the half sample; the cap keeps the value within a uint32_t.
    const qint64 samples = std::min<qint64>((st.st_size - wave::kHeaderSize) / block * block,
                                            std::numeric_limits<uint32_t>::max() - block);
    // Only a file with "RIFF" and "data" where the header expects them, and at least one whole
    // block of sound, is mended.
    if (std::memcmp(header.RiffId, "RIFF", 4) != 0 || std::memcmp(header.DataId, "data", 4) != 0 ||
        samples <= 0) {
        return false;
    }
    header.setDataSize(uint32_t(samples));
    bytes = header.toBytes();
    // The header is written first, then the file is cut to the header plus whole blocks, then
    // synced; if any step fails, the result is false.
    return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size() &&
           ::ftruncate(fd, wave::kHeaderSize + samples) == 0 && ::fsync(fd) == 0;
}

// Keeps a voice message whose recording a crash cut off, as mendCutMessage() leaves it, in
// `folder`; other unfinished files are removed.
wholefile::KeepUnfinished keepCutMessages(const QString& folder) {
    // The keeper returns the name under which the message was kept, or nullopt to leave the
    // leftover to the file layer's other handling; `why` is set only when the move fails.
    return [folder](int fd, const QString& path, const wholefile::Leftover& leftover,
                    QString* why) -> std::optional<QString> {
        // The file is mended in place before it is moved, so a move that fails still leaves it
        // mended where it was.
        if (!ChannelAudio::isVoiceMailFileName(leftover.target) || !mendCutMessage(fd)) {
            return std::nullopt;
        }
        const QString kept = QDir(folder).filePath(leftover.target);
        if (!QDir().mkpath(folder) ||
            wholefile::moveNoReplace(QFile::encodeName(path).constData(),
                                     QFile::encodeName(kept).constData()) != 0) {
            *why = QStringLiteral("cannot be moved to %1: %2").arg(folder, qt_error_string(errno));
            return std::nullopt;
        }
        return leftover.target;
    };
}

}  // namespace

wholefile::Cleared clearInterruptedWrites(const QString& serviceDir,
                                          const ServiceFolders& folders) {
    wholefile::Cleared all;
    const QDir service(serviceDir);
    const auto add = [&all, &service](const QString& folder, const wholefile::Cleared& cleared) {
        // Names in the service folder alone, the rest with their folder: relative inside the
        // service folder, whole outside it.
        const QString relative = service.relativeFilePath(folder);
        // Example: for the service folder /srv/s, the folder /srv/s gives no prefix, /srv/s/Audio
        // Files Bank gives "Audio Files Bank/", and /etc/x (relative "../../etc/x") gives
        // "/etc/x/".
        const QString prefix = relative.isEmpty() || relative == QLatin1String(".") ? QString()
                               : relative.startsWith(QLatin1String(".."))
                                   ? QDir(folder).absolutePath() + QLatin1Char('/')
                                   : relative + QLatin1Char('/');
        // Each list of `cleared` is appended to the matching list of `all`, so within each list
        // the names follow the order in which the folders are cleared.
        for (const auto& [from, to] : {std::pair{&cleared.removed, &all.removed},
                                       {&cleared.putBack, &all.putBack},
                                       {&cleared.keptAside, &all.keptAside},
                                       {&cleared.failed, &all.failed},
                                       {&cleared.notPutBack, &all.notPutBack},
                                       {&cleared.foreign, &all.foreign}}) {
            for (const QString& name : *from) {
                *to << prefix + name;
            }
        }
        all.kept << cleared.kept;    // as the keeper says them
        all.notes << cleared.notes;  // with their whole paths
    };
    // The service folder is cleared first, then the audio bank and the simulated recorder's
    // folder, and the voice-mail bank last, with its keeper.
    for (const QString& folder :
         {serviceDir, service.filePath(folders.audioBank), sim::playedFolder(serviceDir)}) {
        add(folder, wholefile::clearLeftovers(folder));
    }
    const QString voiceMail = service.filePath(folders.voiceMailBank);
    // Only the voice-mail bank gets Sweep::All and the keeper, which puts cut-off messages in
    // cutMessages/<voiceMailBank>.
    add(voiceMail,
        wholefile::clearLeftovers(voiceMail, wholefile::Sweep::All,
                                  keepCutMessages(service.filePath(folders.cutMessages) +
                                                  QLatin1Char('/') + folders.voiceMailBank)));
    // A settings file that is a link is written where it points, outside these folders.
    const QString settings = service.filePath(QString::fromLatin1(ServiceConfig::kFileName));
    // When the settings path resolves to itself, nothing outside the service's folders is touched;
    // otherwise only the linked file is settled, not its whole folder.
    const QString linked = wholefile::targetOf(settings, true);
    if (linked != settings) {
        add(QFileInfo(linked).absolutePath(), wholefile::settle(linked));
    }
    return all;
}

// With no rows known (`named` null), nothing is set aside; the name is case-folded for the lookup,
// so "Audio_File_0000000103.wav" matches a row's "Audio_File_0000000103.WAV".
Leftover promptLeftover(const QString& name, const NamedFiles* named) {
    return named && programs::isMadePromptName(name) &&
                   !named->prompts.contains(name.toCaseFolded())
               ? Leftover::Unnamed
               : Leftover::None;
}

Leftover voiceMailLeftover(const QString& name, const NamedFiles* named) {
    return named && ChannelAudio::isVoiceMailFileName(name) &&
                   !named->voiceMail.contains(name.toCaseFolded())
               ? Leftover::Unnamed
               : Leftover::None;
}

namespace {

QStringList filesNamed(const QString& folder, bool (*made)(const QString&)) {
    // Hidden files, links and folders are left out, and only names that `made` accepts remain.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    names.removeIf([made](const QString& name) { return !made(name); });
    return names;
}

}  // namespace

QStringList madePrompts(const QString& audioFolder) {
    return filesNamed(audioFolder, programs::isMadePromptName);
}

QStringList madeVoiceMessages(const QString& voiceMailFolder) {
    return filesNamed(voiceMailFolder, ChannelAudio::isVoiceMailFileName);
}

}  // namespace orphans
