/* help_command.cpp: panelhost help (also --help and -h), which lists the
** commands of panelhost_command_table with their arguments and options.
*/
#include "panelhost/panelhost_commands.h"

#include <cstring>
#include <iostream>
#include <string>

// Makes one pass over the command table, then one over the exit status table, writing to standard
// output; the arguments are ignored.
int panelhost_help_command(const PanelhostArgs &)
{
    std::cout << "usage: panelhost COMMAND [ARGUMENTS]\n"
                 "       panelhost SCRIPT   (runs the scenario script, as `panelhost run SCRIPT`)\n"
                 "       panelhost --version\n\n"
                 "commands:\n";
    // An entry with a null name ends the table, so it must stay last.
    for (const PanelhostCommand *c = panelhost_command_table; c->name; c++) {
        // Hidden only when the summary begins with these 9 characters.
        if (std::strncmp(c->summary, "internal:", 9) == 0)
            continue;
        std::cout << "  " << c->name << (*c->usage ? " " : "") << c->usage << "\n      " << c->summary << "\n";
        // Null or empty options print nothing.
        for (const char *line = c->options; line && *line;) {
            const char *end = line;
            while (*end && *end != '\n')
                end++;
            std::cout << "      " << std::string(line, end) << "\n";
            // Stopping on the final NUL, not past it, ends the loop: "a\nb\n" gives two lines, no
            // blank third.
            line = *end ? end + 1 : end;
        }
    }
    std::cout << "\nexit statuses:\n";
    for (const ExitStatusRow &row : exit_status_table)
        std::cout << "  " << row.status << "  " << row.meaning << "\n";
    std::cout << "\nScenario scripts are described in scenarios/README.md and their variables, elements and\n"
                 "click areas in scenarios/reference.md.\n";
    return EXIT_DONE;
}
