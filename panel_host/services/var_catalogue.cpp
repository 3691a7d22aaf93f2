/* var_catalogue.cpp: catalogue files read into the catalogue in force, and
** the lookups by name and token over it. */
#include "services/var_catalogue.h"
#include "base/host_error.h"
#include "base/host_text.h"
#include "base/user_file.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

/* A catalogue is a page of lines; anything larger is not one. */
#define MAX_CATALOGUE_BYTES ((uint64_t)1024 * 1024)
// Counted in bytes on the line as read, with its comment still on it.
#define MAX_CATALOGUE_LINE  4096

// The pointers in vars lead into texts, so the two must be emptied together. Appending to a deque
// leaves its existing elements in place, which keeps both the VariableInfo pointers and the
// c_str() pointers good while more files are read.
struct Catalogue {
    std::deque<VariableInfo> vars; /* a deque: lookups hand out pointers */
    std::deque<std::string> texts; /* what the vars' pointers point at */
    std::deque<CatalogueGauge> gauges;
    std::vector<std::string> files;
};

static Catalogue &catalogue(void)
{
    static Catalogue c;
    return c;
}

/* ---------------------------------------------------------------------
** Lookups
*/
const VariableInfo *variable_by_name(std::string_view name)
{
    // The first match is the only one: var_conflict lets no name or token into the catalogue
    // twice.
    for (const VariableInfo &v : catalogue().vars)
        if (name == v.name)
            return &v;
    return nullptr;
}

const VariableInfo *variable_by_token(uint32_t token)
{
    for (const VariableInfo &v : catalogue().vars)
        if (token == v.token)
            return &v;
    return nullptr;
}

const std::vector<std::string> &catalogue_files(void)
{
    return catalogue().files;
}

const std::deque<VariableInfo> &catalogue_variables(void)
{
    // This is the live list, not a copy. A later catalogue_read may add to it, which invalidates
    // iterators but not pointers to the entries.
    return catalogue().vars;
}

const CatalogueGauge *catalogue_element_names(const char *gauge_name)
{
    // A null gauge name matches nothing and gives null.
    for (const CatalogueGauge &g : catalogue().gauges)
        if (gauge_name && g.gauge_name == gauge_name)
            return &g;
    return nullptr;
}

std::vector<std::string> catalogue_all_element_names(void)
{
    // Names are gathered as they stand, so one used by two gauges appears twice.
    std::vector<std::string> all;
    for (const CatalogueGauge &g : catalogue().gauges)
        all.insert(all.end(), g.names.begin(), g.names.end());
    return all;
}

void catalogue_clear(void)
{
    // Every VariableInfo and CatalogueGauge pointer handed out before this is dead afterwards. The
    // list of files goes too, so the same path can be read again.
    catalogue() = Catalogue();
}

/* ---------------------------------------------------------------------
** Reading a file
*/
struct ReadVar {
    // The strings are owned here because the entry may still be refused; they are copied into the
    // catalogue only once the whole file has passed.
    std::string name, unit, description;
    uint32_t token = 0;
    VarKind kind = VarKind::Double;
    int line = 0;
};

static bool is_name(const std::string &word)
{
    // Plain ASCII ranges are used, so the locale has no say: "torque_1" passes, "1torque" and
    // "_torque" do not.
    if (word.empty() || !((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z')))
        return false;
    for (char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

static uint32_t read_token(const std::string &word)
{
    // Hex needs at least one character after the prefix. A bare "0x" is read as decimal, stops at
    // the x and is refused; "010" is decimal ten, not octal.
    bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    char *end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would make a good
    // token fail.
    errno = 0;
    unsigned long long value = std::strtoull(word.c_str(), &end, hex ? 16 : 10);
    // The first-digit test keeps out the signs and leading space that strtoull would accept, such
    // as "-1". "0x88" gives 136, while "88x" fails because end stops at the x.
    if (word.empty() || word[0] < '0' || word[0] > '9' || *end != '\0' || errno == ERANGE || value > UINT32_MAX)
        throw HostError("'" + word + "' is not a token (decimal, or hex as 0x88)");
    if (value == 0)
        throw HostError("token 0 names no variable");
    return (uint32_t)value;
}

static VarKind read_kind(const std::string &word)
{
    VarKind kind;
    if (!parse_var_kind(word, &kind))
        throw HostError("'" + word + "' is not a kind (" + var_kind_list("", ", ", " or ") + ")");
    return kind;
}

/* The words of a line, and where the description (the rest of the line
** after `words` words) starts. */
static std::vector<std::string> split_words(const std::string &line, size_t words, std::string *rest)
{
    std::vector<std::string> out;
    size_t k = 0;
    // With words at 0 there is no limit and rest is never touched, so it may be null. With a
    // limit, rest is set only when text follows the last counted word; its inner blanks are kept
    // and its trailing ones dropped.
    while (k < line.size()) {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
            k++;
        if (k >= line.size())
            break;
        if (words && out.size() == words) {
            *rest = line.substr(k);
            while (!rest->empty() && (rest->back() == ' ' || rest->back() == '\t'))
                rest->pop_back();
            break;
        }
        size_t start = k;
        while (k < line.size() && line[k] != ' ' && line[k] != '\t')
            k++;
        out.push_back(line.substr(start, k - start));
    }
    return out;
}

static ReadVar read_var_line(const std::string &line)
{
    std::string description;
    // Six words are split off, so w[5] is the description's first word and the remainder lands in
    // description. In "var 0x88 torque_1 double percent Engine torque" these are "Engine" and
    // "torque", joined again below with one space.
    std::vector<std::string> w = split_words(line, 6, &description);
    // Five words are enough: the description may be left out and is then empty.
    if (w.size() < 5)
        throw HostError("a var line is: var TOKEN NAME KIND UNIT DESCRIPTION...");
    ReadVar v;
    v.token = read_token(w[1]);
    if (!is_name(w[2]))
        throw HostError("'" + w[2] + "' is not a variable name (a letter, then letters, digits and _)");
    v.name = w[2];
    v.kind = read_kind(w[3]);
    v.unit = w[4] == "-" ? "" : w[4];
    v.description = w.size() > 5 ? w[5] + (description.empty() ? "" : " " + description) : "";
    return v;
}

static CatalogueGauge read_element_line(const std::string &line)
{
    std::vector<std::string> w = split_words(line, 0, nullptr);
    if (w.size() < 3)
        throw HostError("an element line is: element GAUGE_NAME NAME...");
    CatalogueGauge g;
    g.gauge_name = w[1];
    for (size_t k = 2; k < w.size(); k++) {
        if (!is_name(w[k]))
            throw HostError("'" + w[k] + "' is not an element name (a letter, then letters, digits and _)");
        // Names must differ within one gauge only; two gauges may share one.
        for (const std::string &earlier : g.names)
            if (earlier == w[k])
                throw HostError("element name " + w[k] + " is given twice");
        g.names.push_back(w[k]);
    }
    return g;
}

/* A reason the entry cannot join the catalogue, or "" (also when it is
** there already: *known is then set). */
static std::string var_conflict(const ReadVar &v, const std::vector<ReadVar> &file_vars, bool *known)
{
    *known = false;
    // file_vars holds only this file's new entries, none of which is in the catalogue yet. That is
    // why the file and the catalogue are searched separately.
    for (const ReadVar &o : file_vars) {
        if (o.name == v.name)
            return "variable " + v.name + " is given twice (also at line " + std::to_string(o.line) + ")";
        if (o.token == v.token)
            return "token " + host_hex(v.token) + " is given twice (also at line " + std::to_string(o.line) + ", " +
                   o.name + ")";
    }
    const VariableInfo *by_name = variable_by_name(v.name);
    const VariableInfo *by_token = variable_by_token(v.token);
    if (by_name && by_name->token != v.token)
        return "variable " + v.name + " is token " + host_hex(by_name->token) + " in the catalogue read before";
    if (by_token && by_token->name != v.name)
        return "token " + host_hex(v.token) + " is " + by_token->name + " in the catalogue read before";
    // Past the two checks above, name and token belong to the same entry. Only the kind is
    // compared; a different unit or description is no conflict, and the earlier one stays.
    if (by_token && by_token->kind != v.kind)
        return "variable " + v.name + " is " + var_kind_name(by_token->kind) + " in the catalogue read before";
    *known = by_token != nullptr;
    return "";
}

void catalogue_read(const std::string &path)
{
    Catalogue &c = catalogue();
    // Paths are compared as text. The same file under another spelling is read again, but its
    // entries are then all known and only the path is added.
    for (const std::string &f : c.files)
        if (f == path)
            return;
    UserFile f = read_user_file(path, MAX_CATALOGUE_BYTES);
    if (f.status == UserFileStatus::TooLarge)
        throw HostError(path + ": is larger than a variable catalogue can be (" +
                        std::to_string(MAX_CATALOGUE_BYTES / 1024) + " KiB)");
    if (f.status != UserFileStatus::Read)
        throw HostError(path + ": cannot read the variable catalogue: " +
                        user_file_problem(f, MAX_CATALOGUE_BYTES, "variable catalogue"));
    const std::string &text = f.bytes;

    // Entries collect here and reach the catalogue after the last line has passed, so a throw
    // anywhere in the loop leaves the catalogue as it was.
    std::vector<ReadVar> vars;
    std::vector<CatalogueGauge> gauges;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        number++;
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (raw.size() > MAX_CATALOGUE_LINE)
            throw HostError(where + "the line is longer than " + std::to_string(MAX_CATALOGUE_LINE) + " characters");
        // The comment is cut before the control byte check, so bytes after '#' are not looked at.
        // A '#' inside a description cuts it as well.
        if (size_t hash = raw.find('#'); hash != std::string::npos)
            raw.resize(hash);
        for (char &ch : raw) {
            // A file with CRLF line ends leaves '\r' at the end of each line; as a blank it is
            // dropped by split_words.
            if (ch == '\r')
                ch = ' ';
            else if ((unsigned char)ch < 0x20 && ch != '\t')
                throw HostError(where + "a control byte (a catalogue is text)");
        }
        std::string rest;
        // Only the first word matters here, to choose the kind of entry; the readers below split
        // the line again for themselves. Blank and comment-only lines have no first word and are
        // skipped.
        std::vector<std::string> first = split_words(raw, 1, &rest);
        if (first.empty())
            continue;
        try {
            if (first[0] == "var") {
                ReadVar v = read_var_line(raw);
                v.line = number;
                bool known = false;
                if (std::string why = var_conflict(v, vars, &known); !why.empty())
                    throw HostError(why);
                if (!known)
                    vars.push_back(v);
            } else if (first[0] == "element") {
                CatalogueGauge g = read_element_line(raw);
                for (const CatalogueGauge &o : gauges)
                    if (o.gauge_name == g.gauge_name)
                        throw HostError("gauge " + g.gauge_name + " is named twice");
                const CatalogueGauge *known = catalogue_element_names(g.gauge_name.c_str());
                // The names must match in number and order, since they stand for the elements in
                // tree order. An exact repeat is accepted and not stored again.
                if (known && known->names != g.names)
                    throw HostError("gauge " + g.gauge_name + " has other element names in " + known->file);
                if (!known)
                    gauges.push_back(g);
            } else {
                throw HostError("'" + first[0] + "' begins no entry (var or element)");
            }
        } catch (const HostError &e) {
            // The helpers throw without a position; this adds the path and line to whatever they
            // say.
            throw HostError(where + e.what());
        }
    }

    for (const ReadVar &v : vars) {
        // Copies a string into texts and returns a pointer to that copy, because vars is gone when
        // this function returns.
        auto keep = [&c](const std::string &s) { return c.texts.emplace_back(s).c_str(); };
        c.vars.push_back({keep(v.name), v.token, v.kind, keep(v.unit), keep(v.description)});
    }
    for (CatalogueGauge &g : gauges) {
        g.file = path;
        c.gauges.push_back(std::move(g));
    }
    // Recorded last, so a refused file does not count as read and can be tried again.
    c.files.push_back(path);
}

std::string catalogue_path_beside(const std::string &module_path)
{
    size_t slash = module_path.find_last_of("\\/");
    size_t dot = module_path.find_last_of('.');
    // A dot counts only after the last slash: "a.b/qorvand" has no ending to replace and becomes
    // "a.b/qorvand.vars".
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? module_path.substr(0, dot)
                           : module_path;
    return stem + CATALOGUE_FILE_ENDING;
}

std::string catalogue_read_beside(const std::string &module_path)
{
    std::string path = catalogue_path_beside(module_path);
    // Opened only to see whether it is there: a file that cannot be opened gives "", while one
    // that opens but is faulty makes catalogue_read throw.
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        return "";
    probe.close();
    catalogue_read(path);
    return path;
}
