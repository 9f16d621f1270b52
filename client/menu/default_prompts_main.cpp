// Prints the default prompts the console brings along, one a line: the file's name, a tab,
// and what its recording says (scripts/make_default_prompts.sh records them).

#include <cstdio>

#include "default_prompts.h"

int main() {
    for (const menu::DefaultPrompt& p : menu::defaultPrompts()) {
        std::printf("%s\t%s\n", p.file, p.text);
    }
    return 0;
}
