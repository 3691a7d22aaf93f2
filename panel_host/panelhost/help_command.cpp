/* help_command.cpp: panelhost help (also --help and -h), a command's own
** help (panelhost CMD --help) and the usage lines of a bad command line,
** all printed from the rows of panelhost_command_table.
*/
#include "panelhost/panelhost_commands.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

/* The width the texts are wrapped to. */
#define HELP_WIDTH 110

/* The words of a text. */
static std::vector<std::string> words_of(const std::string &text)
{
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

/* units after lead, wrapped to HELP_WIDTH, each further line starting
** with indent; a unit is never broken. */
static std::string wrapped(const std::string &lead, const std::vector<std::string> &units, const std::string &indent)
{
    std::string out = lead;
    size_t length = lead.size();
    bool fresh = true; /* nothing yet after the lead or indent */
    for (const std::string &unit : units) {
        if (!fresh && length + 1 + unit.size() > HELP_WIDTH) {
            out += "\n" + indent;
            length = indent.size();
            fresh = true;
        }
        if (!fresh) {
            out += " ";
            length++;
        }
        out += unit;
        length += unit.size();
        fresh = false;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

/* "--out DIR", "--all", "--vars FILE". */
static std::string option_form(const PanelhostOption &o)
{
    return std::string(o.name) + (o.takes == OptionTakes::Nothing ? "" : std::string(" ") + o.value);
}

/* OPERANDS [--out DIR] [--all] [--vars FILE]...: every row. */
static std::vector<std::string> synopsis(const PanelhostCommand &c)
{
    std::vector<std::string> units = words_of(c.operands);
    for (const PanelhostOption *o = c.options; o && o->name; o++) {
        std::string unit = o->needed ? "" : "[";
        unit += option_form(*o);
        unit += o->needed ? "" : "]";
        unit += o->takes == OptionTakes::Texts ? "..." : "";
        units.push_back(unit);
    }
    return units;
}

/* "usage: panelhost NAME OPERANDS [OPTIONS]", wrapped under its operands. */
static std::string usage_line(const PanelhostCommand &c)
{
    std::string lead = std::string("usage: panelhost ") + c.name + " ";
    return wrapped(lead, synopsis(c), std::string(lead.size(), ' '));
}

std::string panelhost_usage(const PanelhostCommand &c)
{
    return usage_line(c) + "\n       (panelhost " + c.name + " --help says what each option does)";
}

/* The summary and the options, each line after indent. */
static void print_summary_and_options(const PanelhostCommand &c, const std::string &indent, std::ostream &out)
{
    out << wrapped(indent, words_of(c.summary), indent) << "\n";
    size_t width = 0;
    for (const PanelhostOption *o = c.options; o && o->name; o++)
        width = std::max(width, option_form(*o).size());
    for (const PanelhostOption *o = c.options; o && o->name; o++) {
        std::string form = option_form(*o);
        std::string help = o->help;
        if (o->takes == OptionTakes::Texts)
            help += "; may be given again";
        out << wrapped(indent + form + std::string(width + 2 - form.size(), ' '), words_of(help),
                       std::string(indent.size() + width + 2, ' '))
            << "\n";
    }
}

void panelhost_print_help(const PanelhostCommand &c, std::ostream &out)
{
    out << usage_line(c) << "\n";
    print_summary_and_options(c, "  ", out);
}

int panelhost_help_command(const CommandLine &)
{
    std::cout << "usage: panelhost COMMAND [ARGUMENTS]\n"
                 "       panelhost SCRIPT   (runs the scenario script, as `panelhost run SCRIPT`)\n"
                 "       panelhost COMMAND --help\n"
                 "       panelhost --version\n\n"
                 "commands:\n";
    for (const PanelhostCommand *c = panelhost_command_table; c->name; c++) {
        if (panelhost_internal(*c))
            continue;
        std::string lead = std::string("  ") + c->name + " ";
        std::cout << wrapped(lead, synopsis(*c), std::string(lead.size() + 2, ' ')) << "\n";
        print_summary_and_options(*c, "      ", std::cout);
    }
    std::cout << "\nexit statuses:\n";
    for (const ExitStatusRow &row : exit_status_table)
        std::cout << "  " << row.status << "  " << row.meaning << "\n";
    std::cout << "\nScenario scripts are described in scenarios/README.md and their variables, elements and\n"
                 "click areas in scenarios/reference.md.\n";
    return EXIT_DONE;
}
