/* script_parser.cpp: splitting lines into words, the shared argument
** checks, and reading a whole script before anything runs. */
#include "base/host_text.h"
#include "base/user_file.h"
#include "script/nearest_names.h"
#include "script/script.h"
#include "script/user_paths.h"
#include "services/element_names.h"
#include "services/var_catalogue.h"
#include "services/variable_store.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

/* Lines longer than this are refused, not read: a script line is a
** command and a few words (a long identifier text fits). */
#define MAX_SCRIPT_LINE   16384
/* A script is at most this long and has at most this many commands (a
** scenario is a page or two; a generated one repeats with `repeat`). */
#define MAX_SCRIPT_BYTES  (4u << 20)
#define MAX_SCRIPT_STEPS  100000
/* How many faulty lines a message lists before it only counts them. */
#define MAX_LISTED_ERRORS 20
/* How much of a word a message shows. */
#define MAX_QUOTED_WORD   40

// A quote opens a quoted word only where a word begins; inside a bare word it is an ordinary
// character. So ab"c d" splits into ab"c and d", while "a"b gives two words, since a closing quote
// ends its word without a blank.
std::vector<ScriptWord> split_script_line(const std::string &text)
{
    std::vector<ScriptWord> words;
    size_t k = 0;
    while (k < text.size()) {
        char c = text[k];
        // The carriage return counts as a blank because std::getline removes only the line feed:
        // the last word of a CRLF line would otherwise end in \r and match no keyword.
        if (c == ' ' || c == '\t' || c == '\r') {
            k++;
            continue;
        }
        if (c == '#')
            break;
        ScriptWord word;
        if (c == '"') {
            word.quoted = true;
            k++;
            while (k < text.size() && text[k] != '"') {
                // A backslash escapes only a quote or another backslash and is otherwise kept, so
                // "C:\new" needs no doubling. A quoted path that ends in a backslash does need it,
                // or its closing quote is taken as text and the line is unterminated.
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
        // Added even when its text is empty, so "" is an argument that counts as one.
        words.push_back(word);
    }
    return words;
}

std::string script_quoted(const std::string &word)
{
    std::string out = "'";
    size_t shown = word.size() > MAX_QUOTED_WORD ? MAX_QUOTED_WORD : word.size();
    for (size_t k = 0; k < shown; k++) {
        // Without the cast a byte from 0x80 up could be negative where char is signed, and would
        // print as more than two hex digits.
        unsigned char c = (unsigned char)word[k];
        // The backslash is escaped too, as \x5C, so a \x in a message always begins an escape and
        // never the word's own text.
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        } else {
            out += (char)c;
        }
    }
    // The cut and the length count bytes of the word, not of the escaped output: a word of 45
    // bytes shows its first 40, then ...' (45 characters).
    out += shown < word.size() ? "...' (" + std::to_string(word.size()) + " characters)" : "'";
    return out;
}

/* ---------------------------------------------------------------------
** Argument checks
*/
/* Any double, inf and nan included, and denormals (which strtod also
** flags as out of range); a number too large for a double or so small
** that it reads as 0 is refused rather than taken as inf or 0. */
double ScriptParser::number(const std::string &word)
{
    const char *start = word.c_str();
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    double value = std::strtod(start, &end);
    // The empty word needs its own test: strtod stops at its terminator at once, which looks like
    // a complete read of 0.
    if (word.empty() || *end != '\0')
        throw ScriptError("bad number " + script_quoted(word));
    // The word inf gives an infinity without ERANGE and passes; 1e999 gives one with it and is
    // refused. Below, 1e-310 passes as a denormal, though it may set ERANGE, while 1e-400 becomes
    // 0 and is refused.
    if (errno == ERANGE && std::isinf(value))
        throw ScriptError("number " + script_quoted(word) + " is beyond the range of a double");
    if (errno == ERANGE && value == 0.0)
        throw ScriptError("number " + script_quoted(word) + " is too small for a double (it reads as 0)");
    return value;
}

/* Decimal, or hexadecimal after 0x; a leading zero does not mean octal. */
static int number_base(const std::string &word)
{
    size_t k = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    // A digit prefix alone does not decide: 010 is read in base 10 as ten, 0x10 in base 16 as
    // sixteen. A bare 0x also gets base 16, but the caller refuses it because the conversion stops
    // before the x.
    return word.size() > k + 1 && word[k] == '0' && (word[k + 1] == 'x' || word[k + 1] == 'X') ? 16 : 10;
}

/* Decimal from -2147483648 to 2147483647, or hex up to 0xFFFFFFFF, which
** may give the bit pattern of a negative value. */
int32_t ScriptParser::integer(const std::string &word)
{
    const char *start = word.c_str();
    char *end = nullptr;
    errno = 0;
    int base = number_base(word);
    // Read as long long, as long has 32 bits on Windows and could not hold 0xFFFFFFFF for the
    // range check.
    long long value = std::strtoll(start, &end, base);
    if (word.empty() || *end != '\0')
        throw ScriptError("bad integer " + script_quoted(word));
    long long highest = base == 16 ? (long long)UINT32_MAX : (long long)INT32_MAX;
    if (errno == ERANGE || value < INT32_MIN || value > highest)
        throw ScriptError("integer " + script_quoted(word) + " does not fit in 32 bits (" +
                          (base == 16 ? "hex up to 0xFFFFFFFF" : "-2147483648 to 2147483647") + ")");
    // Keeps the low 32 bits, so 0xFFFFFFFF becomes -1 and -5 stays -5 by way of 0xFFFFFFFB.
    // Callers that want an unsigned value cast the result back and get the same bits.
    return (int32_t)(uint32_t)(value & 0xFFFFFFFFll);
}

uint32_t ScriptParser::token(const std::string &word)
{
    // Names go first, so a catalogue name that starts with a digit is still found as a name.
    if (const VariableInfo *info = variable_by_name(word))
        return info->token;
    // The first character must be a digit because strtoull accepts a minus sign and wraps the
    // value; -1 therefore ends as an unknown variable, not as a huge token.
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        char *end = nullptr;
        errno = 0;
        unsigned long long value = std::strtoull(word.c_str(), &end, number_base(word));
        if (*end != '\0' || errno == ERANGE || value > UINT32_MAX)
            throw ScriptError("bad variable token " + script_quoted(word));
        if (value == 0)
            throw ScriptError("token 0 names no variable");
        return (uint32_t)value;
    }
    std::vector<std::string> names;
    for (const VariableInfo &v : catalogue_variables())
        names.push_back(v.name);
    std::string nearest = did_you_mean(word, names);
    // With no catalogue read there are no names to suggest, so the message tells how to supply
    // one.
    if (nearest.empty() && catalogue_files().empty())
        nearest = " (no variable catalogue is read: give the token, or a NAME.vars beside the module or --vars FILE)";
    throw ScriptError("unknown variable " + script_quoted(word) + nearest);
}

// Gives a ref with either index or name set; a caller such as the 'name' command tells them apart
// by an index of 0. No gauge is asked, so a name accepted here is a known one, not one proven to
// exist in the gauge.
ElementRef ScriptParser::element(const std::string &word) const
{
    ElementRef ref;
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        char *end = nullptr;
        long value = std::strtol(word.c_str(), &end, 10);
        // An overflow needs no errno test: strtol then returns the largest long, which is above
        // 100000. Base 10 makes 0x5 stop at the x and fail.
        if (*end != '\0' || value < 1 || value > 100000)
            throw ScriptError("bad element number " + script_quoted(word) + " (elements count from 1)");
        ref.index = (int)value;
        return ref;
    }
    // Aliases are declared as lines are parsed, so a 'name' line must stand before the lines that
    // use its alias.
    std::vector<std::string> names(aliases_.begin(), aliases_.end());
    const std::vector<std::string> known = catalogue_all_element_names();
    names.insert(names.end(), known.begin(), known.end());
    bool found = element_number_in_kind_name(word) != 0;
    for (const std::string &name : names)
        found = found || name == word;
    if (!found) {
        std::string nearest = did_you_mean(word, names);
        throw ScriptError("unknown element " + script_quoted(word) +
                          (nearest.empty() ? " (give its number or its kind and number, like needle3, or name it first "
                                             "with 'name')"
                                           : nearest));
    }
    ref.name = word;
    return ref;
}

const ScriptCommand &ScriptParser::command_of(const ScriptLine &line) const
{
    // Needs at least one word in the line; parse_text skips empty lines before it calls this. A
    // quoted first word is never looked up, as quoting takes a word out of the keywords.
    const ScriptCommand *command = line.words[0].quoted ? nullptr : commands_.find(line.words[0].text);
    if (command)
        return *command;
    std::vector<std::string> names;
    for (const ScriptCommand &c : commands_.all())
        names.push_back(c.name);
    throw ScriptError("unknown command " + script_quoted(line.words[0].text) + did_you_mean(line.words[0].text, names));
}

ScriptAction ScriptParser::parse_line(const ScriptCommand &command, const ScriptLine &line)
{
    // Must come before the parser, which reads line.arg() without a bounds check. The command has
    // to be the table's own row, not a copy, since forms() finds it by address. A repeat comes
    // back through here for its inner command.
    script_check_operands(line, commands_.forms(command));
    return command.parse(line, *this);
}

std::string ScriptParser::output_file(const ScriptLine &line, size_t k, const std::string &what)
{
    const std::string &path = line.arg(k);
    // The checked name serves only as the key for comparison; the caller gets the path back as the
    // script wrote it.
    std::string name = checked_output_name(path, what);
    auto claimed = outputs_.find(name);
    if (claimed != outputs_.end())
        throw ScriptError(what + " " + script_quoted(shown_path(path)) + " is the file that " + claimed->second +
                          " writes (names are compared as Windows does, in any case): give each output its own name");
    outputs_[name] = "line " + std::to_string(line.number) + " (" + script_quoted(shown_path(path)) + ")";
    return path;
}

// To be called before the lines are parsed, as output_file compares a line only with the claims
// that stand by then.
void ScriptParser::claim_output(const std::string &name, const std::string &by)
{
    outputs_[checked_output_name(name, by)] = by;
}

/* ---------------------------------------------------------------------
** Whole scripts
*/
/* A line that is not text: too long, or holding a control byte other
** than a tab or a carriage return (a NUL, say, of a binary file). */
static void check_line_is_text(const std::string &raw)
{
    if (raw.size() > MAX_SCRIPT_LINE)
        throw ScriptError("line is " + std::to_string(raw.size()) + " characters long (at most " +
                          std::to_string(MAX_SCRIPT_LINE) + ")");
    for (size_t k = 0; k < raw.size(); k++) {
        unsigned char c = (unsigned char)raw[k];
        // Bytes from 0x80 up pass, so UTF-8 text is accepted. The column in the message counts
        // bytes from 1.
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
            char text[80];
            std::snprintf(text, sizeof text, "control byte \\x%02X at column %zu (a script is text)", c, k + 1);
            throw ScriptError(text);
        }
    }
}

// Goes on after a faulty line so that one error can list them all; a script is returned only when
// no line failed.
Script ScriptParser::parse_text(const std::string &file, const std::string &text)
{
    Script script;
    script.file = file;
    std::string errors;
    int faulty = 0, last_faulty = 0;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        number++;
        ScriptLine line;
        line.file = file;
        line.number = number;
        try {
            check_line_is_text(raw);
            line.words = split_script_line(raw);
            if (line.words.empty())
                continue;
            // Counts the steps stored so far, so the command after the 100000th is the first
            // refused. A repeat is one step whatever its count.
            if (script.steps.size() >= MAX_SCRIPT_STEPS)
                throw ScriptError("the script has more than " + std::to_string(MAX_SCRIPT_STEPS) +
                                  " commands, the bound of a script (use 'repeat')");
            ScriptAction action = parse_line(command_of(line), line);
            // The step keeps its line because run_script names the file and line if the action
            // fails later.
            script.steps.push_back(ScriptStep{line, std::move(action)});
        } catch (const ScriptError &e) {
            last_faulty = number;
            if (++faulty <= MAX_LISTED_ERRORS)
                errors += (errors.empty() ? "" : "\n") + line.where() + ": " + e.what();
        }
    }
    if (faulty == 0) {
        script.names_module = names_module_;
        return script;
    }
    /* A fault in a last line without its line end is likely where the
    ** file was cut short. */
    if (last_faulty == number && !text.empty() && text.back() != '\n' && faulty <= MAX_LISTED_ERRORS)
        errors += " (the file ends inside this line: was it cut short?)";
    // With 25 faulty lines, 20 are listed and this adds that there are 5 more.
    if (faulty > MAX_LISTED_ERRORS)
        errors += "\n" + file + ": " + std::to_string(faulty - MAX_LISTED_ERRORS) + " more faulty lines";
    throw ScriptError(errors);
}

Script ScriptParser::parse_file(const std::string &path)
{
    // Checked before the path is touched, so a device name is never opened as a script.
    refuse_device_path(path, "the script");
    if (std::string file = file_above(path); !file.empty())
        throw ScriptError(shown_path(path) + ": cannot read the script: " + shown_path(file) +
                          " is a file, not a folder");
    UserFile f = read_user_file(path, MAX_SCRIPT_BYTES);
    if (f.status == UserFileStatus::TooLarge)
        throw ScriptError(shown_path(path) + ": the script is longer than " + std::to_string(MAX_SCRIPT_BYTES >> 20) +
                          " MB, the bound of a script");
    if (f.status != UserFileStatus::Read)
        throw ScriptError(shown_path(path) +
                          ": cannot read the script: " + user_file_problem(f, MAX_SCRIPT_BYTES, "script"));
    // The shown form of the path becomes the file name in each line's messages.
    return parse_text(shown_path(path), f.bytes);
}

/* ---------------------------------------------------------------------
** Command table
*/
void ScriptCommands::add(ScriptCommand command)
{
    // The usage is read before the table changes, so a bad one throws and leaves the table as it
    // was. Below, commands_ and forms_ are changed together, since index k must mean the same
    // command in both.
    std::vector<ScriptForm> forms = script_usage_forms(command.name, command.usage);
    for (size_t k = 0; k < commands_.size(); k++) {
        if (std::string(commands_[k].name) == command.name) {
            commands_[k] = std::move(command);
            forms_[k] = std::move(forms);
            return;
        }
    }
    // Growing the vector can move the rows and invalidate pointers from find(), so rows are added
    // before a parser uses the table.
    commands_.push_back(std::move(command));
    forms_.push_back(std::move(forms));
}

const std::vector<ScriptForm> &ScriptCommands::forms(const ScriptCommand &command) const
{
    for (size_t k = 0; k < commands_.size(); k++)
        if (&commands_[k] == &command)
            return forms_[k];
    throw HostError(std::string("script command '") + command.name + "' is not a row of this table");
}

const ScriptCommand *ScriptCommands::find(const std::string &name) const
{
    for (const ScriptCommand &c : commands_)
        if (name == c.name)
            return &c;
    return nullptr;
}

ExitStatus failure_status(const std::exception &e)
{
    // Tested first, as running out of memory is the host's failure; a ScriptError is a HostError
    // and so reports its own kind below.
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return EXIT_HOST_FAILED;
    if (const auto *host_error = dynamic_cast<const HostError *>(&e))
        return host_error->kind();
    return EXIT_FINDINGS;
}

// Stops at the first step that fails; the steps after it do not run. A failure inside a repeat is
// told with the repeat's line.
void run_script(const Script &script, ScriptRun &run)
{
    for (const ScriptStep &step : script.steps) {
        try {
            step.action(run);
        } catch (const std::bad_alloc &) {
            throw ScriptError(step.line.where() + ": " + HOST_OUT_OF_MEMORY, EXIT_HOST_FAILED);
        } catch (const std::exception &e) {
            throw ScriptError(step.line.where() + ": " + e.what(), failure_status(e));
        }
    }
}
