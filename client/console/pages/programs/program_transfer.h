#pragma once
// Export and import of program files. An export writes the algorithm or the menu tree with
// the prompts its records name, the records carrying short names in place of paths. An
// import reads and checks the whole file first, then unpacks the prompts into a folder of
// its own under the user's data folder and hands back a new diagram or tree whose prompt
// fields point there; the editor swaps it in. A refused file changes nothing.

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>

#include "files/cut_save_text.h"
#include "flowchart/diagram.h"
#include "menu_tree.h"

namespace programfile {

// Writes the file; an empty text when done, otherwise what to show (type 16). A failed
// export leaves any earlier file of that name as it was. An algorithm whose forks nest
// deeper than an import takes them is not written. `notice` gets what to tell of files beside
// the file that could not be removed (type 64), empty when there are none.
QString ExportAlgorithm(const QString& fileName, const flowchart::Diagram& diagram,
                        QString* notice = nullptr);
QString ExportTree(const QString& fileName, const menu::MenuTree& tree, QString* notice = nullptr);

struct Imported {
    // Set when the file was refused: what to show (type 16). Nothing was written, unless the
    // file shrank while its prompts were unpacked: those unpacked before stay in the folder.
    QString error;
    // One of the two is set on success; neither for a file of kind 0, which is ignored.
    std::optional<flowchart::Diagram> diagram;
    std::optional<menu::MenuTree> tree;
    // The folder the prompts went to.
    QString folder;
    // Prompt fields that named no prompt of the file: they are cleared.
    QStringList cleared;
    // Prompts whose path in the folder is longer than a prompt field holds: their fields
    // are cleared too.
    QStringList tooLong;
    // Prompts that could not be written, each as its path and the reason; their fields
    // still name them, and an earlier file of that name is as it was.
    QStringList promptsFailed;
    // What became of an export of the file that a crash cut off, said once.
    wholefile::CutSaveText cutSave;
};

// Reads `fileName` and unpacks its prompts into `importRoot`/<importFolderName(fileName)>.
// A FIFO or a device is refused at once with what it is, never waited on.
Imported ImportProgram(const QString& fileName, const QString& importRoot);
// The same from the file `fileName` opened as `in`, read from its start.
Imported ImportProgram(QIODevice& in, const QString& fileName, const QString& importRoot);

// Where imports unpack their prompts: ".porterly/Import" in the user's home folder. The
// path is short so that an imported prompt's path fits its field (fewer than 100
// characters): with a home folder of up to 30 characters, the folder of one import is at
// most 61 characters long and leaves 38 for the prompt's name.
QString userImportRoot();

// What an import that succeeded has to tell the user, in order, each with its type.
struct Notice {
    QString text;
    int type;
};
std::vector<Notice> importNotices(const Imported& imported);

// The folder name made from a program file's name: its name without folders and without
// its last extension, characters a bare name cannot hold replaced; "", "." and ".." give
// "Программа". A name longer than kImportFolderChars keeps its first characters and ends in
// "~" and hexadecimal digits of a hash of the whole name, so that the same file imported
// again lands in the same folder and two long names seldom share one.
QString importFolderName(const QString& fileName);
inline constexpr int kImportFolderChars = 12;

}  // namespace programfile
