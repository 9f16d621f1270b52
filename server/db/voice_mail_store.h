#pragma once
// Voice messages: the table voicemail (with the users it belongs to). The files
// themselves lie in "Voice Mail Bank"; callers delete them.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/store.h"
#include "records/vcmail_rec.h"
#include "time/tdatetime.h"

// What a chunk request needs of a message.
struct VoiceMessageFile {
    QString fileName;
    bool heard = false;
};

// A message as a channel thread plays or deletes it.
struct VoiceMessageRow {
    QString fileName;
    QString mailNo;  // of the addressee
    tdt::TDateTime dateTimeDays = 0;
};

// One message of a mailbox list for a channel thread.
struct MailboxMessage {
    int32_t code = 0;
    tdt::TDateTime dateTime = 0;
    QString abonentNumber;
};

class VoiceMailStore : public Store {
public:
    using Store::Store;

    // The console's list: every message, or only those of `ownLogin` when it is given.
    db::Fetched<std::vector<TVcMailListRec>> list(const std::optional<QString>& ownLogin);
    // Which of `codes` belong to the user with `login`.
    db::Fetched<std::vector<int>> codesOf(const QString& login, const QList<int>& codes);
    // Which of `codes` exist.
    db::Fetched<std::vector<int>> existing(const QList<int>& codes);
    db::Fetched<std::vector<QString>> fileNames(const QList<int>& codes);
    bool remove(const QList<int>& codes);
    db::Fetched<std::optional<VoiceMessageFile>> file(int32_t code);
    bool markHeard(int32_t code);

    // The channel threads' requests.
    bool add(int32_t userCode, const QDateTime& recordedAt, const QString& fileName,
             double lengthDays, const QString& abonentNumber);
    // A message with its addressee's mailbox number (file and box only).
    db::Fetched<std::optional<VoiceMessageRow>> owner(int32_t code);
    // The file of a message about to be deleted.
    db::Fetched<std::optional<QString>> fileToDelete(int32_t code);
    bool remove(int32_t code);
    // The code of the message recorded into `fileName`; 0 when there is none.
    db::Fetched<int32_t> codeOfFile(const QString& fileName);
    // A message to play: its file and when it was recorded.
    db::Fetched<std::optional<VoiceMessageRow>> message(int32_t code);
    db::Fetched<bool> boxHasMail(const QString& mailNo);
    // The mailbox's messages, newest first.
    db::Fetched<std::vector<MailboxMessage>> boxList(const QString& mailNo);
    db::Fetched<int> boxCount(const QString& mailNo, bool unheardOnly);
    // The files of a mailbox's messages (all, or those heard) and their deletion.
    db::Fetched<std::vector<QString>> boxFiles(const QString& mailNo, bool heardOnly);
    bool removeBox(const QString& mailNo, bool heardOnly);

private:
    // Reads the code column of each row.
    std::function<int()> codeReader();
};
