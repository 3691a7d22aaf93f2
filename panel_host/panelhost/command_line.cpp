/* command_line.cpp: what the command line says back when a word is wrong
** (the nearest command or option, from the command table's own texts),
** --version, and the --vars option that several commands take.
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "script/nearest_names.h"
#include "services/var_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>

// Answers wrong words on the command line and takes out the --vars option before a command parses
// the rest. Suggestions come from the rows of panelhost_command_table, whose usage and options
// texts are scanned for option words, so they follow the table without a second list. The
// functions for unknown words print to standard error and return the exit status for the caller to
// pass on.
static const PanelhostCommand *command_row(const char *name)
{
    for (const PanelhostCommand *c = panelhost_command_table; c->name; c++)
        if (std::strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

/* Every "--word" of a text. */
static void add_options(const char *text, std::vector<std::string> &options)
{
    for (const char *p = text; p && (p = std::strstr(p, "--")) != nullptr;) {
        const char *end = p + 2;
        while (*end && (std::isalnum((unsigned char)*end) || *end == '-'))
            end++;
        std::string option(p, end);
        // A bare "--" is dropped, and an option found in both texts is listed once. "[--json
        // FILE|-] [--seed N]" yields --json and --seed.
        if (option.size() > 2 && std::find(options.begin(), options.end(), option) == options.end())
            options.push_back(option);
        p = end;
    }
}

std::vector<std::string> panelhost_command_options(const char *command)
{
    std::vector<std::string> options;
    // A command without a row gives an empty list.
    if (const PanelhostCommand *c = command_row(command)) {
        add_options(c->usage, options);
        add_options(c->options, options);
    }
    return options;
}

std::string panelhost_option_hint(const char *command, const std::string &option)
{
    return did_you_mean(option, panelhost_command_options(command));
}

int panelhost_unknown_option(const char *command, const std::string &option)
{
    std::string usage;
    if (const PanelhostCommand *c = command_row(command))
        usage = std::string("usage: panelhost ") + c->name + " " + c->usage + "\n";
    std::cerr << "panelhost " << command << ": unknown option " << option
              << did_you_mean(option, panelhost_command_options(command)) << "\n"
              << usage;
    return EXIT_USAGE;
}

int panelhost_unknown_command(const std::string &word)
{
    std::vector<std::string> names;
    // Commands whose summary starts with "internal:" (9 characters) are never suggested.
    for (const PanelhostCommand *c = panelhost_command_table; c->name; c++)
        if (std::strncmp(c->summary, "internal:", 9) != 0)
            names.push_back(c->name);
    std::string nearest = did_you_mean(word, names);
    std::cerr << "panelhost: '" << word << "' is no command and no script file"
              << (nearest.empty() ? " (panelhost --help lists the commands)"
                                  : nearest + "; panelhost --help lists them")
              << "\n";
    return EXIT_USAGE;
}

int panelhost_version(void)
{
    std::cout << "panelhost " << PANELHOST_VERSION << "\n";
    return EXIT_DONE;
}

bool panelhost_take_vars(const char *command, PanelhostArgs &args)
{
    // k moves on only past other words; after an erase the following words slide down to k. So
    // "m.gau --vars a --vars b" reads a, then b, both at k = 1, and leaves "m.gau".
    for (size_t k = 0; k < args.size();) {
        if (args[k] != "--vars") {
            k++;
            continue;
        }
        if (k + 1 >= args.size()) {
            std::cerr << "panelhost " << command << ": --vars needs a catalogue file\n";
            return false;
        }
        // Catalogues are read in the order given. On a failure the earlier ones stay read and
        // their words are already gone from args, so the caller has to stop.
        try {
            catalogue_read(args[k + 1]);
        } catch (const HostError &e) {
            std::cerr << "panelhost " << command << ": --vars " << e.what() << "\n";
            return false;
        }
        args.erase(args.begin() + (long)k, args.begin() + (long)k + 2);
    }
    return true;
}
