/* script_usage.h: a script command's usage line read as the forms it
** allows, and how many operands each takes.
**
** The usage line of a command's row (script.h) is the one statement of
** its operands: the parser counts a line's words against it before the
** command's own parser sees the line, and the messages for a missing or
** an extra word quote it.  Its notation:
**
**     usage    forms separated by " | ":   report FILE [TITLE...] | report end
**     form     the command's name, then words
**     OPERAND  a word starting with a capital: one operand (FILE, X, FILE.gau)
**     keyword  a word starting with a small letter: itself; a|b|c for any of them
**     [...]    the words inside may be left out, together
**     WORD...  one or more of WORD; inside [ ], none or more
**
** A form whose first word after the name is a keyword is led by it: a
** line whose first operand is that keyword (not in quotes) is that form.
**
**     script_usage_forms("strip", "strip FILE [COUNT EVERY] [scale N] | strip end");
**     // {"strip FILE [COUNT EVERY] [scale N]", {}, 1, 5}, {"strip end", {"end"}, 1, 1}
*/
#ifndef PANEL_HOST_SCRIPT_USAGE_H
#define PANEL_HOST_SCRIPT_USAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* Operands a form with WORD... takes at most: no bound (a line's length
** bounds them). */
#define SCRIPT_ANY_NUMBER SIZE_MAX

struct ScriptLine;

struct ScriptForm {
    std::string text;               /* as the usage writes it: "strip end" */
    std::vector<std::string> leads; /* the keywords that lead it; empty: any word */
    size_t least = 0, most = 0;     /* operands, the name not counted */
};

/* The forms of command's usage; throws HostError naming the command for
** a usage not in the notation, or a form not starting with its name. */
std::vector<ScriptForm> script_usage_forms(const std::string &command, const std::string &usage);

/* Throws ScriptError when line has fewer or more operands than the forms
** it may be allow, quoting those forms.  The forms it may be, by its
** first operand: those that operand leads (a keyword not in quotes), else
** those any word leads; with no operand, or when neither is found, all. */
void script_check_operands(const ScriptLine &line, const std::vector<ScriptForm> &forms);

#endif
