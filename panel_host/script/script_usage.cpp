/* script_usage.cpp: usage lines read into forms, and a line's operands
** counted against them. */
#include "script/script_usage.h"
#include "base/host_error.h"
#include "script/script.h"

#include <cctype>
#include <sstream>

/* A keyword is small letters; an OPERAND starts with a capital and holds
** letters, digits, '_' and '.' (FILE.gau). */
static bool is_keyword(const std::string &word)
{
    for (char ch : word)
        if (ch < 'a' || ch > 'z')
            return false;
    // An empty word passes the loop and is refused here, which makes "a||b" a fault in a usage
    // line.
    return !word.empty();
}

static bool is_operand(const std::string &word)
{
    for (char ch : word)
        if (!std::isalnum((unsigned char)ch) && ch != '_' && ch != '.')
            return false;
    return !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
}

// The loop runs one step past the end to close the last piece. Empty text gives one empty piece,
// so the result has at least one entry and choices[0] in read_form() exists.
static std::vector<std::string> split(const std::string &text, char at)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t k = 0; k <= text.size(); k++)
        if (k == text.size() || text[k] == at) {
            parts.push_back(text.substr(start, k - start));
            start = k + 1;
        }
    return parts;
}

// Reads the words from left to right, taking the bracket marks and "..." off each before judging
// what is left. in_group carries an open '[' from word to word.
static ScriptForm read_form(const std::string &command, const std::string &text)
{
    auto fault = [&](const std::string &why) {
        return HostError("the usage of script command '" + command + "', \"" + text + "\": " + why);
    };
    ScriptForm form;
    form.text = text;
    std::istringstream in(text);
    std::string word;
    if (!(in >> word) || word != command)
        throw fault("a form starts with the command's name");
    bool in_group = false, first = true;
    while (in >> word) {
        bool opens = word[0] == '[';
        std::string bare = word.substr(opens ? 1 : 0);
        if ((opens && in_group) || bare.find('[') != std::string::npos)
            throw fault("'[' inside [ ]");
        in_group = in_group || opens;
        // A word may open and close a group at once, as in "[N]". The bracket goes first so that
        // "TITLE...]" then ends in its dots.
        bool closes = !bare.empty() && bare.back() == ']';
        if (closes) {
            if (!in_group)
                throw fault("']' without '['");
            bare.pop_back();
        }
        bool many = bare.size() > 3 && bare.compare(bare.size() - 3, 3, "...") == 0;
        if (many)
            bare.resize(bare.size() - 3);
        std::vector<std::string> choices = split(bare, '|');
        bool keyword = is_keyword(choices[0]);
        // The first choice decides the kind: after a keyword the others must be keywords too,
        // while an operand must stand alone, so "A|B" is a fault.
        for (const std::string &choice : choices)
            if (keyword ? !is_keyword(choice) : choices.size() > 1 || !is_operand(choice))
                throw fault("'" + word + "' is neither an OPERAND nor a keyword");
        // A keyword in brackets may be left out, so it cannot mark the form.
        if (first && keyword && !in_group)
            form.leads = choices;
        first = false;
        if (!in_group)
            form.least++;
        // Once unbounded, the count must stay so: adding 1 to SIZE_MAX would wrap to 0. For
        // "report FILE [TITLE...]" least is 1 and most has no bound.
        form.most = many || form.most == SCRIPT_ANY_NUMBER ? SCRIPT_ANY_NUMBER : form.most + 1;
        in_group = in_group && !closes;
    }
    if (in_group)
        throw fault("'[' without ']'");
    return form;
}

std::vector<ScriptForm> script_usage_forms(const std::string &command, const std::string &usage)
{
    std::vector<ScriptForm> forms;
    size_t start = 0;
    while (true) {
        // The blanks around the bar matter: "a|b" inside a form is a choice of keywords and is not
        // cut.
        size_t bar = usage.find(" | ", start);
        forms.push_back(read_form(command, usage.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos)
            return forms;
        start = bar + 3;
    }
}

// Forms led by the line's first word win over the open ones. "report end x" is thus held to
// "report end" and has a word too many, although "report FILE [TITLE...]" would take it.
static std::vector<const ScriptForm *> forms_for(const std::vector<ScriptForm> &forms, const ScriptLine &line)
{
    std::vector<const ScriptForm *> led, any, all;
    for (const ScriptForm &form : forms) {
        all.push_back(&form);
        if (form.leads.empty())
            any.push_back(&form);
        for (const std::string &lead : form.leads)
            if (line.args() && line.keyword(0, lead.c_str())) {
                led.push_back(&form);
                // One match is enough; going on could list the form twice.
                break;
            }
    }
    if (!line.args())
        return all;
    return !led.empty() ? led : !any.empty() ? any : all;
}

void script_check_operands(const ScriptLine &line, const std::vector<ScriptForm> &forms)
{
    std::vector<const ScriptForm *> may_be = forms_for(forms, line);
    // Starts from the opposite extremes, so the loop leaves the smallest least and the largest
    // most of the forms. A bare "report" is measured against both its forms, needs one operand and
    // gets both quoted in the message.
    size_t least = SCRIPT_ANY_NUMBER, most = 0;
    std::string usage;
    for (const ScriptForm *form : may_be) {
        least = std::min(least, form->least);
        most = std::max(most, form->most);
        usage += (usage.empty() ? "" : " | ") + form->text;
    }
    const std::string &name = line.words[0].text;
    if (line.args() < least)
        throw ScriptError("missing argument to " + script_quoted(name) + " (usage: " + usage + ")");
    // Operands count from 0, so arg(most) is the first one too many.
    if (line.args() > most)
        throw ScriptError("too many arguments to " + script_quoted(name) + " (from " + script_quoted(line.arg(most)) +
                          "; usage: " + usage + ")");
}
