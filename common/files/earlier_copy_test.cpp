#include "files/earlier_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "files/unique_fd.h"

namespace {

using wholefile::SavedState;
using wholefile::UniqueFd;

UniqueFd fileWith(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        return {};
    }
    f.close();
    return UniqueFd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
}

QByteArray contentOf(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    QByteArray bytes(st.st_size, Qt::Uninitialized);
    return ::pread(fd, bytes.data(), size_t(bytes.size()), 0) == bytes.size() ? bytes : "unread";
}

class EarlierCopyTest : public ::testing::Test {
protected:
    // The journal of a save of `fresh` over `earlier`, as a save in place makes it.
    std::optional<wholefile::CopyTrailer> journalOf(const QByteArray& fresh,
                                                    const QByteArray& earlier) {
        journal = fileWith(dir.filePath("journal"), fresh);
        const UniqueFd file = fileWith(dir.filePath("file"), earlier);
        QString why;
        if (wholefile::appendEarlierContent(journal.get(), fresh.size(), file.get(), "take.wav",
                                            &why) != earlier.size()) {
            ADD_FAILURE() << why.toStdString();
            return std::nullopt;
        }
        return wholefile::readTrailer(journal.get());
    }
    std::optional<SavedState> stateOf(const QByteArray& now,
                                      const wholefile::CopyTrailer& trailer) {
        const UniqueFd file = fileWith(dir.filePath("now"), now);
        QString why;
        return wholefile::savedState(file.get(), journal.get(), trailer, &why);
    }

    QTemporaryDir dir;
    UniqueFd journal;
};

// Every file a killed in-place write leaves is told from a file written since, for new content
// shorter and longer than the earlier one, and for new content that starts as the earlier does.
TEST_F(EarlierCopyTest, TheStateOfAFileIsToldFromWhatItsSaveCouldLeave) {
    const QByteArray earlier = "EARLIER-CONTENT-OF-THE-FILE";
    for (const QByteArray& fresh :
         {QByteArray("new"), QByteArray("NEW CONTENT THAT IS LONGER THAN"),
          QByteArray("EARLIER-CONTENT-OF-THE-FILE, and more")}) {
        SCOPED_TRACE(fresh.toStdString());
        const std::optional<wholefile::CopyTrailer> trailer = journalOf(fresh, earlier);
        ASSERT_TRUE(trailer);
        EXPECT_EQ(trailer->target, "take.wav");
        EXPECT_EQ(trailer->newSize, fresh.size());
        EXPECT_EQ(trailer->earlierSize, earlier.size());
        for (qsizetype written = 0; written <= fresh.size(); ++written) {
            // The first `written` bytes of the new content over the earlier one.
            const QByteArray left = fresh.left(written) + earlier.mid(written);
            const SavedState expected = left == earlier ? SavedState::Earlier
                                        : left == fresh ? SavedState::New
                                                        : SavedState::Cut;
            EXPECT_EQ(stateOf(left, *trailer), expected) << written;
        }
        EXPECT_EQ(stateOf(fresh, *trailer), SavedState::New);
        for (const QByteArray& since :
             {QByteArray(), QByteArray("restored from a backup"), earlier.left(10),
              QByteArray("x") + earlier.mid(1).left(earlier.size() - 2) + "x",
              fresh.left(2) + "?" + earlier.mid(3), fresh + "!"}) {
            if (since != earlier && since != fresh) {
                EXPECT_EQ(stateOf(since, *trailer), SavedState::Other) << since.toStdString();
            }
        }
    }
}

// The journal's content goes back whole; a journal that cannot show it is whole is no journal.
TEST_F(EarlierCopyTest, AJournalGivesBackItsEarlierContentAndOnlyAWholeOneIsRead) {
    const std::optional<wholefile::CopyTrailer> trailer = journalOf("new", "the earlier content");
    ASSERT_TRUE(trailer);
    const UniqueFd file = fileWith(dir.filePath("cut"), "newearlier content and more");
    QString why;
    ASSERT_TRUE(wholefile::copyContent(journal.get(), trailer->earlierAt(), trailer->earlierSize,
                                       file.get(), &why));
    EXPECT_EQ(contentOf(file.get()), "the earlier content");

    struct stat st {};
    ASSERT_EQ(::fstat(journal.get(), &st), 0);
    for (off_t cut = st.st_size - 1; cut > 0; cut -= 7) {
        ASSERT_EQ(::ftruncate(journal.get(), cut), 0);
        EXPECT_FALSE(wholefile::readTrailer(journal.get())) << cut;
    }
}

}  // namespace

namespace {

// A trailer that disagrees with its journal is no trailer: an unknown version, or lengths that do
// not add up to where the trailer starts.
TEST_F(EarlierCopyTest, ATrailerThatDisagreesWithItsJournalIsNone) {
    ASSERT_TRUE(journalOf("new", "the earlier content"));
    const QByteArray whole = contentOf(journal.get());
    const qint64 tail = 4 + 8;  // the body's length, then the end mark
    const quint32 bodySize = qFromBigEndian<quint32>(whole.constData() + whole.size() - tail);
    const qint64 bodyAt = whole.size() - tail - bodySize;
    struct Change {
        const char* what;
        qint64 at;
        QByteArray bytes;
    };
    for (const Change& c : {
             Change{"another version", bodyAt, QByteArray("\x00\x00\x00\x03", 4)},
             // The new content's length, just after the version and the name's length and bytes.
             Change{"lengths that disagree", bodyAt + 4 + 4 + 8 + 7, QByteArray(1, '\x04')},
         }) {
        SCOPED_TRACE(c.what);
        QByteArray changed = whole;
        changed.replace(c.at, c.bytes.size(), c.bytes);
        const UniqueFd file = fileWith(dir.filePath("changed"), changed);
        EXPECT_FALSE(wholefile::readTrailer(file.get()));
    }
    const UniqueFd same = fileWith(dir.filePath("same"), whole);
    EXPECT_TRUE(wholefile::readTrailer(same.get()));
}

}  // namespace
