#pragma once
// The save and load commands of the program editors, without widgets: the catalogue lists
// they work on, the kind and name chosen last, and the steps from the lists to the chosen
// catalogue entry (created first when a save names a new one). The chooser dialog is given
// as a function, so that the steps run the same under a test.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "records/prg_rec.h"

class ConsoleSession;

class ProgramStorage {
public:
    explicit ProgramStorage(ConsoleSession& session) : session_(session) {}

    // The chooser: shows the lists, starts with `isProgram` and `name`, and on OK sets
    // them to what the user chose (the name trimmed); false when cancelled.
    using Chooser = std::function<bool(bool save, bool tree, bool& isProgram, QString& name)>;

    // The entry a save or load works on.
    struct Target {
        bool isProgram = true;
        TPrgRec rec;
        bool created = false;  // made by this save: nothing is stored under it yet
    };

    // Both lists, the chooser, the chosen list again; an entry named exactly as chosen is
    // created when missing. Nothing when a step failed or was cancelled (the user has
    // been told why).
    std::optional<Target> chooseSaveTarget(bool tree, const Chooser& choose);
    // Both lists, the chooser, the chosen list again; the first entry named as chosen.
    std::optional<Target> chooseLoadTarget(bool tree, const Chooser& choose);

    // Deletes the entry when a save created it and could not store under it, so that no
    // empty or half-made program or subroutine stays in the catalogue. False when it was
    // created and the service kept it.
    bool dropCreated(const Target& target);

    // Requests 7 and 9 into the lists; a failed request leaves its list empty.
    bool RequestProgramList();
    bool RequestSubroutineList();

    // The last kind and name chosen; "new" empties the name.
    bool SaveAsProgram = true;
    QString SaveName;
    std::vector<TPrgRec> PrgArray;
    std::vector<TPrgRec> SubrtnArray;

private:
    bool requestList(bool programs);
    // Both lists, and the last name forgotten when its list is empty (or, for a tree, when
    // it named a subroutine).
    bool prepare(bool tree);
    const TPrgRec* find(bool programs) const;
    // The first entry named `SaveName`; nothing, after a message, when there is none.
    std::optional<Target> chosenEntry(bool programs);

    ConsoleSession& session_;
};
