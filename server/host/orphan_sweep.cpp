#include "host/orphan_sweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>

#include "channel/channel_audio.h"
#include "db/my_query.h"
#include "requests/programs/prompt_files.h"

namespace orphans {

namespace {

const QString kPromptsStatement = QStringLiteral("select NameInServer from AudioFiles");
const QString kVoiceMailStatement = QStringLiteral("select filename from voicemail");

bool readColumn(TMyQuery& q, const QString& statement, QSet<QString>& out) {
    q.Close();
    q.ClearSQL();
    q.AddSQL(statement);
    if (!q.Open()) {
        return false;
    }
    for (TMyDataSet& ds = q.DataSet(); !ds.Eof(); ds.Next()) {
        out.insert(ds.FieldByName(ds.FieldName(0)).AsString().trimmed().toCaseFolded());
    }
    q.Close();
    return true;
}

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

bool readNamedFiles(TMyQuery& q, NamedFiles& out) {
    return readColumn(q, kPromptsStatement, out.prompts) &&
           readColumn(q, kVoiceMailStatement, out.voiceMail);
}

bool readNamedFilesFromLocalTables(const QString& path, NamedFiles& out) {
    if (!QFileInfo(path).isFile()) {
        return true;
    }
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("OrphanSweep#") + QString::number(++counter);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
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

wholefile::Cleared clearInterruptedWrites(const QString& serviceDir, const QString& audioBank,
                                          const QString& voiceMailBank) {
    wholefile::Cleared all;
    const QDir service(serviceDir);
    const auto add = [&all](const QString& folder, const wholefile::Cleared& cleared) {
        const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
        for (const auto& [from, to] : {std::pair{&cleared.removed, &all.removed},
                                       {&cleared.putBack, &all.putBack},
                                       {&cleared.failed, &all.failed}}) {
            for (const QString& name : *from) {
                *to << prefix + name;
            }
        }
    };
    const QString uploads = audioBank + QLatin1Char('/') + programs::kUnfinishedUploadsFolder;
    for (const QString& folder : {QString(), audioBank, uploads, voiceMailBank}) {
        if (folder != uploads) {
            add(folder, wholefile::clearLeftovers(service.filePath(folder)));
            continue;
        }
        const SweepResult unfinished =
            sweepFolder(service.filePath(uploads), QString(),
                        [](const QString&) { return Leftover::Unfinished; });
        add(uploads, {unfinished.removed, {}, unfinished.notRemoved});
    }
    return all;
}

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
