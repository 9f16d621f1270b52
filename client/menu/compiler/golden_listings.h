#pragma once
// The compiler's golden listings, shared by its own tests and the editor's, which builds the
// same trees through its commands: a program for each tree, command by command and link by
// link, and the subroutine the trees call.

#include "subroutine.h"

namespace menu::testing {

struct GoldenListing {
    const char* name;
    const char* commands;  // as commandListing writes them
    const char* links;     // as linkListing writes them
};

// The listing of a named tree: "default root alone", "root with one submenu", "dialling
// with and without supervision", "listen chain", "subroutine calls"; null for another name.
const GoldenListing* goldenListing(const char* name);

// "Перевод" (code 4 in the tests): asks for an extension until one is keyed in, then dials
// it and logs the call.
SubroutineBody transferSubroutine();

}  // namespace menu::testing
