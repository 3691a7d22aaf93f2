/* script_parser.cpp: splitting lines into words, the shared argument
** checks, and reading a whole script before anything runs. */
#include "script.h"
#include "element_names.h"
#include "host_text.h"
#include "variable_store.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Turns the text of a script into a list of steps, and runs them later. parse_text splits each
// line into words, looks the first word up in the command table and has that command's parse make
// an action, handing it this parser for the argument checks. Bad lines are gathered over the whole
// text and thrown as one error, so a script with a bad line yields no Script. run_script then
// calls the actions in order and stops at the first that throws.
std::vector<ScriptWord> split_script_line(const std::string &text)
{
    std::vector<ScriptWord> words;
    size_t k = 0;
    while (k < text.size()) {
        char c = text[k];
        if (c == ' ' || c == '\t' || c == '\r') {
            k++;
            continue;
        }
        // A '#' opens a comment only where a word could start; inside a word it is kept, so a#b is
        // one word.
        if (c == '#')
            break;
        ScriptWord word;
        if (c == '"') {
            word.quoted = true;
            k++;
            while (k < text.size() && text[k] != '"') {
                // A backslash escapes just a quote or another backslash. Before any other
                // character it stays in the text, so "C:\tmp" needs no doubling.
                if (text[k] == '\\' && k + 1 < text.size() && (text[k + 1] == '"' || text[k + 1] == '\\'))
                    k++;
                word.text += text[k++];
            }
            if (k >= text.size())
                throw ScriptError("unterminated quoted text");
            k++;
        } else {
            while (k < text.size() && text[k] != ' ' && text[k] != '\t' && text[k] != '\r')
                word.text += text[k++];
        }
        // Quoted empty text ("") is pushed too, as a word with no characters, so the argument
        // checks must cope with an empty word.
        words.push_back(word);
    }
    return words;
}

/* ---------------------------------------------------------------------
** Argument checks
*/
void ScriptParser::need_args(const ScriptLine &line, size_t least, size_t most)
{
    if (line.args() < least)
        throw ScriptError("missing argument to '" + line.words[0].text + "'");
    if (line.args() > most)
        throw ScriptError("too many arguments to '" + line.words[0].text + "' (from '" + line.arg(most) + "')");
}

double ScriptParser::number(const std::string &word)
{
    const char *start = word.c_str();
    char *end = nullptr;
    double value = std::strtod(start, &end);
    // For an empty word strtod leaves end on the closing NUL, which looks like a full read, hence
    // the separate test.
    if (word.empty() || *end != '\0')
        throw ScriptError("bad number '" + word + "'");
    return value;
}

/* Decimal, or hexadecimal after 0x; a leading zero does not mean octal. */
static int number_base(const std::string &word)
{
    size_t k = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    // A sign is skipped first, so -0x10 is hexadecimal. For 0x alone the conversion reads the 0
    // and stops at the x, and the caller's end check refuses the word.
    return word.size() > k + 1 && word[k] == '0' && (word[k + 1] == 'x' || word[k + 1] == 'X') ? 16 : 10;
}

int32_t ScriptParser::integer(const std::string &word)
{
    const char *start = word.c_str();
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good word.
    errno = 0;
    long long value = std::strtoll(start, &end, number_base(word));
    if (word.empty() || *end != '\0' || errno == ERANGE)
        throw ScriptError("bad integer '" + word + "'");
    /* Hex words may give the bit pattern of a negative value. */
    if (value < INT32_MIN || value > (long long)UINT32_MAX)
        throw ScriptError("integer '" + word + "' does not fit in 32 bits");
    // 0xFFFFFFFF reads as 4294967295 and comes back as -1; the decimal word 4294967295 gives -1 as
    // well.
    return (int32_t)(uint32_t)(value & 0xFFFFFFFFll);
}

uint32_t ScriptParser::token(const std::string &word)
{
    if (const VariableInfo *info = variable_by_name(word))
        return info->token;
    // Names were tried first. Asking for a leading digit keeps signed words out, since strtoull
    // would accept -1 and wrap it to a huge value.
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        char *end = nullptr;
        errno = 0;
        unsigned long long value = std::strtoull(word.c_str(), &end, number_base(word));
        if (*end != '\0' || errno == ERANGE || value > UINT32_MAX)
            throw ScriptError("bad variable token '" + word + "'");
        if (value == 0)
            throw ScriptError("token 0 names no variable");
        return (uint32_t)value;
    }
    throw ScriptError("unknown variable '" + word + "'");
}

ElementRef ScriptParser::element(const std::string &word) const
{
    ElementRef ref;
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        char *end = nullptr;
        long value = std::strtol(word.c_str(), &end, 10);
        // An overflowing word makes strtol return LONG_MAX, which the upper limit refuses, so
        // errno is not needed here.
        if (*end != '\0' || value < 1 || value > 100000)
            throw ScriptError("bad element number '" + word + "' (elements count from 1)");
        ref.index = (int)value;
        return ref;
    }
    // A name passes when it is an alias or belongs to either gauge listed here. Whether the gauge
    // that is run has such an element is not checked at this point.
    bool known = aliases_.count(word) != 0;
    for (const char *gauge : {"QOR.vand", "velkaro"})
        for (const std::string &name : known_element_names(gauge))
            known = known || name == word;
    if (!known)
        throw ScriptError("unknown element '" + word + "' (give its number, or name it first with 'name')");
    ref.name = word;
    return ref;
}

/* ---------------------------------------------------------------------
** Whole scripts
*/
Script ScriptParser::parse_text(const std::string &file, const std::string &text)
{
    Script script;
    script.file = file;
    std::string errors;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so the numbers in messages match the file.
        number++;
        ScriptLine line;
        line.file = file;
        line.number = number;
        try {
            line.words = split_script_line(raw);
            if (line.words.empty())
                continue;
            // A quoted first word is not looked up and ends as an unknown command.
            const ScriptCommand *command = line.words[0].quoted ? nullptr : commands_.find(line.words[0].text);
            if (!command)
                throw ScriptError("unknown command '" + line.words[0].text + "'");
            ScriptAction action = command->parse(line, *this);
            // The step keeps its own copy of the line, which run_script needs to say where an
            // action failed.
            script.steps.push_back(ScriptStep{line, std::move(action)});
        } catch (const ScriptError &e) {
            errors += (errors.empty() ? "" : "\n") + line.where() + ": " + e.what();
        }
    }
    if (!errors.empty())
        throw ScriptError(errors);
    script.names_module = names_module_;
    return script;
}

Script ScriptParser::parse_file(const std::string &path)
{
    // Binary mode leaves the '\r' of a CRLF line in the text; split_script_line treats it as a
    // blank.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScriptError(path + ": cannot read the script");
    std::ostringstream text;
    text << in.rdbuf();
    return parse_text(path, text.str());
}

/* ---------------------------------------------------------------------
** Command table
*/
void ScriptCommands::add(ScriptCommand command)
{
    for (ScriptCommand &c : commands_) {
        // Adding a name that is already there replaces that entry in its place, so names stay
        // unique and find has one answer.
        if (std::string(c.name) == command.name) {
            c = std::move(command);
            return;
        }
    }
    commands_.push_back(std::move(command));
}

const ScriptCommand *ScriptCommands::find(const std::string &name) const
{
    for (const ScriptCommand &c : commands_)
        if (name == c.name)
            return &c;
    return nullptr;
}

void run_script(const Script &script, ScriptRun &run)
{
    for (const ScriptStep &step : script.steps) {
        try {
            step.action(run);
        } catch (const std::exception &e) {
            // Whatever standard exception an action throws, the caller sees a ScriptError with the
            // line's place in front.
            throw ScriptError(step.line.where() + ": " + e.what());
        }
    }
}
