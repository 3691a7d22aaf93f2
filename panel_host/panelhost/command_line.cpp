/* command_line.cpp: a command's words read by its option rows, what the
** command line says back when a word is wrong (the nearest command or
** option, from the same rows), the one way a message is said, --version,
** and the --vars option that several commands take.
*/
#include "panelhost/panelhost_commands.h"

#include "base/exit_status.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "script/nearest_names.h"
#include "services/var_catalogue.h"

#include <cstring>
#include <iostream>
#include <new>

/* The command that runs, which every message names. */
static const char *running_command = nullptr;

// Standard output is flushed first so that, where both streams reach one terminal, the message
// comes after what was printed before it. Until a command runs, only the prefix is named.
void panelhost_say(const std::string &what)
{
    std::cout.flush();
    std::cerr << HOST_PREFIX << (running_command ? " " : "") << (running_command ? running_command : "") << ": " << what
              << "\n";
    std::cerr.flush();
}

const PanelhostCommand *panelhost_command_row(const std::string &name)
{
    for (const PanelhostCommand *c = panelhost_command_table; c->name; c++)
        if (name == c->name)
            return c;
    return nullptr;
}

// A command may have no option rows at all (null); otherwise a null name ends them. The row's
// address then serves as the option's identity in given_.
static const PanelhostOption *option_row(const PanelhostCommand &command, const std::string &name)
{
    for (const PanelhostOption *o = command.options; o && o->name; o++)
        if (name == o->name)
            return o;
    return nullptr;
}

static std::vector<std::string> option_names(const PanelhostCommand &command)
{
    std::vector<std::string> names;
    for (const PanelhostOption *o = command.options; o && o->name; o++)
        names.push_back(o->name);
    return names;
}

/* The value of a Choice option is one of its words. */
static bool among_choices(const PanelhostOption &o, const std::string &word)
{
    // Steps through words parted by '|', each compared at full length: for "on|off" the first has
    // n = 2 and p moves on by 3, the last moves p by 3 to the closing zero. "o" matches neither.
    for (const char *p = o.value; *p;) {
        const char *end = std::strchr(p, '|');
        size_t n = end ? (size_t)(end - p) : std::strlen(p);
        if (word.size() == n && word.compare(0, n, p, n) == 0)
            return true;
        p += n + (end ? 1 : 0);
    }
    return false;
}

CommandLine::CommandLine(const PanelhostCommand &command, const PanelhostArgs &words) : command_(command)
{
    for (size_t k = 0; k < words.size(); k++) {
        const std::string &w = words[k];
        // A lone "-" counts as an operand. For a command without option rows every word is one,
        // "--help" included.
        bool is_option = w.size() > 1 && w[0] == '-';
        if (!command.options || !is_option) {
            operands_.push_back(w);
            continue;
        }
        if (w == "--help" || w == "-h") {
            help_asked_ = true;
            continue;
        }
        const PanelhostOption *o = option_row(command, w);
        if (!o)
            throw usage_error("unknown option " + w + did_you_mean(w, option_names(command)));
        Given g{o, "", 0};
        if (o->takes != OptionTakes::Nothing) {
            if (k + 1 >= words.size())
                throw usage_error(w + " needs a value (" + o->value + ")");
            // The next word is taken as the value whatever it looks like, so "--json -" works, and
            // a value may begin with a dash.
            g.text = words[++k];
        }
        if (o->takes == OptionTakes::Whole && !host_whole_number(g.text, o->low, o->high, &g.number))
            throw usage_error(host_whole_number_wanted(w, g.text, o->low, o->high));
        if (o->takes == OptionTakes::Choice && !among_choices(*o, g.text))
            throw usage_error(w + " takes " + o->value + ", not " + host_quoted(g.text.c_str()));
        given_.push_back(g);
    }
    // Needed options are checked only once all words are read, and not when help was asked, so
    // that --help works alone. A wrong word beside --help still throws.
    for (const PanelhostOption *o = command.options; o && o->name && !help_asked_; o++)
        if (o->needed && !given(o->name))
            throw usage_error(std::string(o->name) + " is needed: " + o->help);
}

// The lookups by option name all pass through here, so a name misspelled in a command's code
// throws instead of passing for an option not given.
const PanelhostOption &CommandLine::row(const char *option) const
{
    const PanelhostOption *o = option_row(command_, option);
    if (!o) /* a command asking for an option its rows lack: the host's fault */
        throw std::logic_error(std::string("panelhost ") + command_.name + " has no row for " + option);
    return *o;
}

bool CommandLine::given(const char *option) const
{
    const PanelhostOption *o = &row(option);
    for (const Given &g : given_)
        if (g.row == o)
            return true;
    return false;
}

// The last one given wins: "--report a --report b" yields b. An option given with an empty value
// yields "", not otherwise.
std::string CommandLine::text(const char *option, const std::string &otherwise) const
{
    std::vector<std::string> all = texts(option);
    return all.empty() ? otherwise : all.back();
}

std::vector<std::string> CommandLine::texts(const char *option) const
{
    const PanelhostOption *o = &row(option);
    std::vector<std::string> all;
    for (const Given &g : given_)
        if (g.row == o)
            all.push_back(g.text);
    return all;
}

// Meant for Whole rows, whose numbers the constructor has checked against low and high; for
// another kind that was given, the result is 0. The last one given wins, and otherwise is returned
// unchecked.
unsigned long long CommandLine::whole(const char *option, unsigned long long otherwise) const
{
    const PanelhostOption *o = &row(option);
    unsigned long long n = otherwise;
    for (const Given &g : given_)
        if (g.row == o)
            n = g.number;
    return n;
}

// Returns the error for the caller to throw. The constructor uses it too, which works because
// command_ is set before its body runs.
HostError CommandLine::usage_error(const std::string &why) const
{
    return HostError(why + "\n" + panelhost_usage(command_), EXIT_USAGE);
}

int panelhost_call(const PanelhostCommand &command, const PanelhostArgs &words)
{
    /* After a nested call (pack's check) the caller's command is named
    ** again; the outermost stays named for what main says of its end. */
    struct Naming {
        // Has to be saved before running_command is set below. The destructor also runs when an
        // exception leaves the call, so a failure in a nested command is reported under the
        // caller's name if the caller lets it through.
        const char *before = running_command;
        ~Naming()
        {
            if (before)
                running_command = before;
        }
    } naming;
    running_command = command.name;
    // Built after the name is set, so that a usage error thrown here is reported under this
    // command.
    CommandLine line(command, words);
    if (line.help_asked()) {
        panelhost_print_help(command, std::cout);
        return EXIT_DONE;
    }
    return command.entry(line);
}

// To be called only inside a catch block, since a bare throw with no exception in flight ends the
// program. It never returns: std::bad_alloc keeps its type, other standard exceptions become a
// HostError with the same text and the given status, and anything else passes unchanged.
void rethrow_as(ExitStatus kind)
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw HostError(e.what(), kind);
    }
}

// Always throws. Internal commands are kept out of the suggestions, as users are not meant to run
// them.
void panelhost_unknown_command(const std::string &word)
{
    std::vector<std::string> names;
    for (const PanelhostCommand *c = panelhost_command_table; c->name; c++)
        if (!panelhost_internal(*c))
            names.push_back(c->name);
    std::string nearest = did_you_mean(word, names);
    throw HostError(
        "'" + word + "' is no command and no script file" +
            (nearest.empty() ? " (panelhost --help lists the commands)" : nearest + "; panelhost --help lists them"),
        EXIT_USAGE);
}

int panelhost_version(void)
{
    std::cout << "panelhost " << PANELHOST_VERSION << "\n";
    return EXIT_DONE;
}

// The command needs a --vars row, or texts() throws std::logic_error. Files are read in the order
// given and the first that fails ends the reading, its message put behind the option's name and
// its status made EXIT_USAGE.
void panelhost_read_vars(const CommandLine &line)
{
    for (const std::string &file : line.texts("--vars")) {
        try {
            catalogue_read(file);
        } catch (const HostError &e) {
            throw HostError(std::string("--vars ") + e.what(), EXIT_USAGE);
        }
    }
}
