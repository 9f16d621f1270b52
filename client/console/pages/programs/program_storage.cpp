/*
 * Walks a save or load from the catalogue lists to one entry. Both lists are asked for, the
 * chooser runs with the last kind and name, and the chosen list is asked for again. The entry is
 * then found by its exact name, and a save creates it first when it is missing. The lists and the
 * last choice stay in the object between commands.
 */
#include "program_storage.h"

#include <algorithm>

#include "console_session.h"
#include "message_kind.h"
#include "program_catalogue.h"
#include "program_lists.h"

bool ProgramStorage::RequestProgramList() {
    return requestList(true);
}

bool ProgramStorage::RequestSubroutineList() {
    return requestList(false);
}

bool ProgramStorage::requestList(bool programs) {
    std::vector<TPrgRec>& list = programs ? PrgArray : SubrtnArray;
    // Cleared before the request, so a failure leaves the list empty rather than stale.
    list.clear();
    auto got = programs ? ::RequestProgramList(session_) : ::RequestSubroutineList(session_);
    if (!got) {
        return false;
    }
    list = std::move(*got);
    return true;
}

bool ProgramStorage::prepare(bool tree) {
    if (!RequestProgramList() || !RequestSubroutineList()) {
        return false;
    }
    // A tree belongs to a program: the name of a subroutine is not offered for it.
    if ((SaveAsProgram ? PrgArray : SubrtnArray).empty() || (tree && !SaveAsProgram)) {
        SaveName.clear();
    }
    return true;
}

const TPrgRec* ProgramStorage::find(bool programs) const {
    const std::vector<TPrgRec>& list = programs ? PrgArray : SubrtnArray;
    // Exact, case-sensitive match; the first of equal names wins.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [this](const TPrgRec& r) { return r.name == SaveName; });
    return it == list.end() ? nullptr : &*it;
}

std::optional<ProgramStorage::Target> ProgramStorage::chosenEntry(bool programs) {
    const TPrgRec* rec = find(programs);
    if (!rec) {
        session_.myMessageBox(QStringLiteral("Программа/подпрограмма не найдена!"),
                              static_cast<int>(MsgType::Error));
        return std::nullopt;
    }
    return Target{programs, *rec};
}

std::optional<ProgramStorage::Target> ProgramStorage::chooseSaveTarget(bool tree,
                                                                       const Chooser& choose) {
    if (!prepare(tree) || !choose(true, tree, SaveAsProgram, SaveName)) {
        return std::nullopt;
    }
    // Trimmed here, so the name looked up and created is the one without blanks around it.
    SaveName = SaveName.trimmed();
    const bool programs = SaveAsProgram;
    // Asked for again, so an entry made or removed while the chooser was open is seen.
    if (!requestList(programs)) {
        return std::nullopt;
    }
    // Only an exact match is reused: "ночь" beside an entry "Ночь" is created.
    const bool create = !find(programs);
    if (create) {
        const bool created =
            programs ? CreateProgram(session_, SaveName) : CreateSubroutine(session_, SaveName);
        // The list is asked for again to learn the new entry's code.
        if (!created || !requestList(programs)) {
            return std::nullopt;
        }
    }
    // A name the service keeps otherwise than it was sent is not saved under silently.
    std::optional<Target> target = chosenEntry(programs);
    if (target) {
        target->created = create;
    }
    return target;
}

bool ProgramStorage::dropCreated(const Target& target) {
    if (!target.created) {
        return true;
    }
    const int32_t code = target.rec.code;
    if (!(target.isProgram ? DeleteProgram(session_, code) : DeleteSubroutine(session_, code))) {
        return false;
    }
    // The list is refreshed but its result does not change the answer, since the delete already
    // succeeded.
    requestList(target.isProgram);
    return true;
}

std::optional<ProgramStorage::Target> ProgramStorage::chooseLoadTarget(bool tree,
                                                                       const Chooser& choose) {
    if (!prepare(tree) || !choose(false, tree, SaveAsProgram, SaveName)) {
        return std::nullopt;
    }
    const bool programs = SaveAsProgram;
    if (!requestList(programs)) {
        return std::nullopt;
    }
    return chosenEntry(programs);
}
